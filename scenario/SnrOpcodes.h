#pragma once
// The scenario commands by number and name. The interpreter dispatches on the number and names the
// command in its error boxes; the data tool's assembler writes commands by name. Opcode 0 marks a
// setup record, which the interpreter never runs.
#include <cstdint>
#include <span>
#include <string_view>

enum SnrCommandId : uint16_t {
    SNR_SETUP = 0,
    SNR_LPT = 1,
    SNR_LS,
    SNR_JP,
    SNR_ONJP,
    SNR_MOV,
    SNR_IF,
    SNR_ATIMES,
    SNR_AWAIT,
    SNR_RANDOM,
    SNR_CMPSTR,
    SNR_IMREAD = 100,
    SNR_IMFREE,
    SNR_LYIMAGE,
    SNR_LYPOS,
    SNR_LYSIZE,
    SNR_LYCOLOR,
    SNR_LYBLEND,
    SNR_LYANTI,
    SNR_LYACTION,
    SNR_LYCAMSTATE,
    SNR_OVERLAP,
    SNR_CAMMOVE,
    SNR_CURSOR,
    SNR_MOVIE,
    SNR_BGMLIST = 200,
    SNR_BGMPLAY,
    SNR_BGMSTOP,
    SNR_BGMWAIT,
    SNR_VOICELIST,
    SNR_VOICEPLAY,
    SNR_VOICESTOP,
    SNR_VOICEWAIT,
    SNR_SEPLAY,
    SNR_SESTOP,
    SNR_SEWAIT,
    SNR_SEREAD,
    SNR_SEFREE,
    SNR_MSG = 1000,
    SNR_MWO,
    SNR_MWC,
    SNR_SELECT,
    SNR_CHKSCEXEC,
    SNR_SUBTITLE,
    SNR_SETCGFLAG,
    SNR_SETSCENEFLAG,
    SNR_SETMESSKIP,
    SNR_SELITEM,
    SNR_MESFTSIZE = 2000,
    SNR_MESFTCOLOR,
    SNR_MESFTBLOD,
    SNR_MESFTSHADOW,
    SNR_MESTXAREA,
    SNR_MESTXKINSOKU,
    SNR_MESTXDOWN,
    SNR_MESNAME,
    SNR_MESVPLAY,
    SNR_MESVSTOP,
    SNR_MESRUN,
    SNR_BLOGSAVEBEGIN,
    SNR_BLOGSAVEEND,
    SNR_SELMAKE,
    SNR_SELRUN,
    SNR_ACTMAKE,
    SNR_ACTFREE,
    SNR_ACTPLAY,
    SNR_ACTSTOP,
    SNR_SCREENACT,
    SNR_SAVESAM,
    SNR_FACE,
    SNR_MOVIEPAUSE = 2040,
    SNR_MOVIERATE,
    SNR_MOVIELOOP,
    SNR_END = 10000,
};

struct SnrOpcode {
    uint16_t id;
    const char* name;  // as the scenario language spells it ("LPT", "MESFTBLOD", ...)
};

// Every command the interpreter runs, in opcode order (the setup record is not among them).
std::span<const SnrOpcode> SnrOpcodes();

// The command's name, or nullptr for an opcode outside the table (0 included).
const char* SnrOpcodeName(uint16_t id);

// Looks a command up by name, ASCII letters in any case. False when no command has that name.
bool SnrOpcodeByName(std::string_view name, uint16_t& id);
