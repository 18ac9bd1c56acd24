/*
 * Translates between command numbers and command names through one constant table. The number
 * lookup is a binary search and depends on the order of the rows; the name lookup scans from the
 * front and would work in any order. Both read the same rows, so a name found for a number leads
 * back to that number.
 */
#include "scenario/SnrOpcodes.h"

#include <algorithm>

#include "base/ExecLog.h"
#include "platform/Encoding.h"

namespace {

// Rows must stay in ascending id order, because SnrOpcodeName searches by halves; a row out of
// place could make its own or other commands unfindable. SNR_SETUP has no row, so neither lookup
// finds it.
constexpr SnrOpcode kOpcodes[] = {
    {SNR_LPT, "LPT"},
    {SNR_LS, "LS"},
    {SNR_JP, "JP"},
    {SNR_ONJP, "ONJP"},
    {SNR_MOV, "MOV"},
    {SNR_IF, "IF"},
    {SNR_ATIMES, "ATIMES"},
    {SNR_AWAIT, "AWAIT"},
    {SNR_RANDOM, "RANDOM"},
    {SNR_CMPSTR, "CMPSTR"},
    {SNR_IMREAD, "IMREAD"},
    {SNR_IMFREE, "IMFREE"},
    {SNR_LYIMAGE, "LYIMAGE"},
    {SNR_LYPOS, "LYPOS"},
    {SNR_LYSIZE, "LYSIZE"},
    {SNR_LYCOLOR, "LYCOLOR"},
    {SNR_LYBLEND, "LYBLEND"},
    {SNR_LYANTI, "LYANTI"},
    {SNR_LYACTION, "LYACTION"},
    {SNR_LYCAMSTATE, "LYCAMSTATE"},
    {SNR_OVERLAP, "OVERLAP"},
    {SNR_CAMMOVE, "CAMMOVE"},
    {SNR_CURSOR, "CURSOR"},
    {SNR_MOVIE, "MOVIE"},
    {SNR_BGMLIST, "BGMLIST"},
    {SNR_BGMPLAY, "BGMPLAY"},
    {SNR_BGMSTOP, "BGMSTOP"},
    {SNR_BGMWAIT, "BGMWAIT"},
    {SNR_VOICELIST, "VOICELIST"},
    {SNR_VOICEPLAY, "VOICEPLAY"},
    {SNR_VOICESTOP, "VOICESTOP"},
    {SNR_VOICEWAIT, "VOICEWAIT"},
    {SNR_SEPLAY, "SEPLAY"},
    {SNR_SESTOP, "SESTOP"},
    {SNR_SEWAIT, "SEWAIT"},
    {SNR_SEREAD, "SEREAD"},
    {SNR_SEFREE, "SEFREE"},
    {SNR_MSG, "MSG"},
    {SNR_MWO, "MWO"},
    {SNR_MWC, "MWC"},
    {SNR_SELECT, "SELECT"},
    {SNR_CHKSCEXEC, "CHKSCEXEC"},
    {SNR_SUBTITLE, "SUBTITLE"},
    {SNR_SETCGFLAG, "SETCGFLAG"},
    {SNR_SETSCENEFLAG, "SETSCENEFLAG"},
    {SNR_SETMESSKIP, "SETMESSKIP"},
    {SNR_SELITEM, "SELITEM"},
    {SNR_MESFTSIZE, "MESFTSIZE"},
    {SNR_MESFTCOLOR, "MESFTCOLOR"},
    {SNR_MESFTBLOD, "MESFTBLOD"},
    {SNR_MESFTSHADOW, "MESFTSHADOW"},
    {SNR_MESTXAREA, "MESTXAREA"},
    {SNR_MESTXKINSOKU, "MESTXKINSOKU"},
    {SNR_MESTXDOWN, "MESTXDOWN"},
    {SNR_MESNAME, "MESNAME"},
    {SNR_MESVPLAY, "MESVPLAY"},
    {SNR_MESVSTOP, "MESVSTOP"},
    {SNR_MESRUN, "MESRUN"},
    {SNR_BLOGSAVEBEGIN, "BLOGSAVEBEGIN"},
    {SNR_BLOGSAVEEND, "BLOGSAVEEND"},
    {SNR_SELMAKE, "SELMAKE"},
    {SNR_SELRUN, "SELRUN"},
    {SNR_ACTMAKE, "ACTMAKE"},
    {SNR_ACTFREE, "ACTFREE"},
    {SNR_ACTPLAY, "ACTPLAY"},
    {SNR_ACTSTOP, "ACTSTOP"},
    {SNR_SCREENACT, "SCREENACT"},
    {SNR_SAVESAM, "SAVESAM"},
    {SNR_FACE, "FACE"},
    {SNR_MOVIEPAUSE, "MOVIEPAUSE"},
    {SNR_MOVIERATE, "MOVIERATE"},
    {SNR_MOVIELOOP, "MOVIELOOP"},
    {SNR_END, "END"},
};

bool SameNoCase(std::string_view a, const char* b) { return platform::CompareNoCase(a, b) == 0; }

}  // namespace

std::span<const SnrOpcode> SnrOpcodes() { return kOpcodes; }

const char* SnrOpcodeName(uint16_t id)
{
    AddExecLog("SnrOpcodeName");
    // Finds the first row whose id is not below the wanted one. The numbers have gaps, so that row
    // may belong to another command: 11 lands on IMREAD (100).
    auto it = std::lower_bound(std::begin(kOpcodes), std::end(kOpcodes), id,
                               [](const SnrOpcode& op, uint16_t v) { return op.id < v; });
    // The end test comes first because an id above 10000 leaves no row to read. The equality test
    // then rejects gaps, so 11 gives nullptr while 100 gives "IMREAD".
    return it != std::end(kOpcodes) && it->id == id ? it->name : nullptr;
}

// On failure id keeps the value the caller gave it, so the result must be tested before id is
// used.
bool SnrOpcodeByName(std::string_view name, uint16_t& id)
{
    AddExecLog("SnrOpcodeByName");
    for (const SnrOpcode& op : kOpcodes) {
        if (SameNoCase(name, op.name)) {
            id = op.id;
            return true;
        }
    }
    return false;
}
