// The interpreter's core: the opcode table against the command list, which commands let the next
// one run in the same frame, the error boxes with their parameter numbers, the 30 ms budget on a
// driven and on a slow clock, the end of the command area, the skip test, the variables a new
// game starts with, the debugger plug-in's reports, and malformed commands of every kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrOpcodes.h"
#include "support/ArchiveFixture.h"
#include "support/ControlFixture.h"
#include "support/InterpreterFixture.h"

namespace {

using interp_fixture::InterpreterTest;
using Self = CDIBSnrBaseScreen;
namespace key = platform::key;

// What follows the command under test: a marker, then a wait for ever.
constexpr char kTail[] = "\nMOV 1999, 1\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n";

// A new opcode needs a row here as well as in the interpreter's table. The rows are compared with
// the table both by opcode and by position, so the table must keep this ascending order.
TEST(InterpreterTable, EveryOpcodeReachesItsHandler)
{
    // The command list with the handler each opcode calls.
    struct Row {
        // The number a compiled command carries. HandlerOf looks it up, and numbers without a row
        // must fall to the handler for unknown commands.
        uint16_t opcode;
        const char* name;
        Self::Handler handler;
    };
    const Row rows[] = {
        {1, "LPT", &Self::MoveCmdLPT},
        {2, "LS", &Self::MoveCmdLS},
        {3, "JP", &Self::MoveCmdJP},
        {4, "ONJP", &Self::MoveCmdONJP},
        {5, "MOV", &Self::MoveCmdMOV},
        {6, "IF", &Self::MoveCmdIF},
        {7, "ATIMES", &Self::MoveCmdATIMES},
        {8, "AWAIT", &Self::MoveCmdAWAIT},
        {9, "RANDOM", &Self::MoveCmdRANDOM},
        {10, "CMPSTR", &Self::MoveCmdCMPSTR},
        {100, "IMREAD", &Self::MoveCmdIMREAD},
        {101, "IMFREE", &Self::MoveCmdIMFREE},
        {102, "LYIMAGE", &Self::MoveCmdLYIMAGE},
        {103, "LYPOS", &Self::MoveCmdLYPOS},
        {104, "LYSIZE", &Self::MoveCmdLYSIZE},
        {105, "LYCOLOR", &Self::MoveCmdLYCOLOR},
        {106, "LYBLEND", &Self::MoveCmdLYBLEND},
        {107, "LYANTI", &Self::MoveCmdLYANTI},
        {108, "LYACTION", &Self::MoveCmdLYACTION},
        {109, "LYCAMSTATE", &Self::MoveCmdLYCAMSTATE},
        {110, "OVERLAP", &Self::MoveCmdOVERLAP},
        {111, "CAMMOVE", &Self::MoveCmdCAMMOVE},
        {112, "CURSOR", &Self::MoveCmdCURSOR},
        {113, "MOVIE", &Self::MoveCmdMOVIE},
        {200, "BGMLIST", &Self::MoveCmdBGMLIST},
        {201, "BGMPLAY", &Self::MoveCmdBGMPLAY},
        {202, "BGMSTOP", &Self::MoveCmdBGMSTOP},
        {203, "BGMWAIT", &Self::MoveCmdBGMWAIT},
        {204, "VOICELIST", &Self::MoveCmdVOICELIST},
        {205, "VOICEPLAY", &Self::MoveCmdVOICEPLAY},
        {206, "VOICESTOP", &Self::MoveCmdVOICESTOP},
        {207, "VOICEWAIT", &Self::MoveCmdVOICEWAIT},
        {208, "SEPLAY", &Self::MoveCmdSEPLAY},
        {209, "SESTOP", &Self::MoveCmdSESTOP},
        {210, "SEWAIT", &Self::MoveCmdSEWAIT},
        {211, "SEREAD", &Self::MoveCmdSEREAD},
        {212, "SEFREE", &Self::MoveCmdSEFREE},
        {1000, "MSG", &Self::MoveCmdMSG},
        {1001, "MWO", &Self::MoveCmdMWO},
        {1002, "MWC", &Self::MoveCmdMWC},
        {1003, "SELECT", &Self::MoveCmdSELECT},
        {1004, "CHKSCEXEC", &Self::MoveCmdCHKSCEXEC},
        {1005, "SUBTITLE", &Self::MoveCmdSUBTITLE},
        {1006, "SETCGFLAG", &Self::MoveCmdSETCGFLAG},
        {1007, "SETSCENEFLAG", &Self::MoveCmdSETSCENEFLAG},
        {1008, "SETMESSKIP", &Self::MoveCmdSETMESSKIP},
        {1009, "SELITEM", &Self::MoveCmdSELITEM},
        {2000, "MESFTSIZE", &Self::MoveCmdMESFTSIZE},
        {2001, "MESFTCOLOR", &Self::MoveCmdMESFTCOLOR},
        {2002, "MESFTBLOD", &Self::MoveCmdMESFTBLOD},
        {2003, "MESFTSHADOW", &Self::MoveCmdMESFTSHADOW},
        {2004, "MESTXAREA", &Self::MoveCmdMESTXAREA},
        {2005, "MESTXKINSOKU", &Self::MoveCmdMESTXKINSOKU},
        {2006, "MESTXDOWN", &Self::MoveCmdMESTXDOWN},
        {2007, "MESNAME", &Self::MoveCmdMESNAME},
        {2008, "MESVPLAY", &Self::MoveCmdMESVPLAY},
        {2009, "MESVSTOP", &Self::MoveCmdMESVSTOP},
        {2010, "MESRUN", &Self::MoveCmdMESRUN},
        {2011, "BLOGSAVEBEGIN", &Self::MoveCmdBLOGSAVEBEGIN},
        {2012, "BLOGSAVEEND", &Self::MoveCmdBLOGSAVEEND},
        {2013, "SELMAKE", &Self::MoveCmdSELMAKE},
        {2014, "SELRUN", &Self::MoveCmdSELRUN},
        {2015, "ACTMAKE", &Self::MoveCmdACTMAKE},
        {2016, "ACTFREE", &Self::MoveCmdACTFREE},
        {2017, "ACTPLAY", &Self::MoveCmdACTPLAY},
        {2018, "ACTSTOP", &Self::MoveCmdACTSTOP},
        {2019, "SCREENACT", &Self::MoveCmdSCREENACT},
        {2020, "SAVESAM", &Self::MoveCmdSAVESAM},
        {2021, "FACE", &Self::MoveCmdFACE},
        {2040, "MOVIEPAUSE", &Self::MoveCmdMOVIEPAUSE},
        {2041, "MOVIERATE", &Self::MoveCmdMOVIERATE},
        {2042, "MOVIELOOP", &Self::MoveCmdMOVIELOOP},
        {10000, "END", &Self::MoveCmdEND},
    };
    // This stops the test on a mismatch, because the loop below indexes the handler table with the
    // row number. A shorter table would be read past its end.
    ASSERT_EQ(Self::Handlers().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // HandlerOf finds the handler by opcode, while the two checks after it read the table by
        // index. A right entry in the wrong place therefore passes here and fails there.
        EXPECT_TRUE(Self::HandlerOf(row.opcode) == row.handler) << row.name;
        EXPECT_EQ(Self::Handlers()[i].opcode, row.opcode) << row.name;
        EXPECT_STREQ(Self::Handlers()[i].name, row.name);
        // The reader's command names agree, so a box names the command as scenarios spell it.
        EXPECT_STREQ(SnrOpcodeName(row.opcode), row.name);
    }
    // The neighbours of each run of opcodes: 11 follows RANDOM at 10, 99 comes just before IMREAD
    // at 100, and 2022 and 2039 bound the gap between FACE and MOVIEPAUSE. 0 and 65535 are the
    // ends of the 16-bit range.
    for (uint16_t other : {0, 11, 99, 114, 199, 213, 999, 1010, 1999, 2022, 2039, 2043, 9999, 10001, 65535}) {
        EXPECT_TRUE(Self::HandlerOf(other) == &Self::MoveCmdUnknow) << other;
    }
}

// A command with good parameters, and whether the command after it runs in the same frame. In
// the base interpreter the message and choice commands are passed over (the frame's run ends);
// the sound commands end the frame's run; END ends the game.
struct FrameRule {
    // Scenario text for the command under test. Commands that jump bring their own label on the
    // following line, so the tail is reached whether the jump is taken or not.
    const char* line;
    // True when the marker of the tail is already set after a single frame, false when it is still
    // 0 then.
    bool sameFrame;
};

class FrameRuleTest : public InterpreterTest, public ::testing::WithParamInterface<FrameRule> {};

// One frame is run with the command first and the marker straight after it. The marker's value
// then shows whether the handler let the run go on, without asking the interpreter about its
// state.
TEST_P(FrameRuleTest, NextCommandRunsInTheSameFrameOnlyWhenTheCommandSaysSo)
{
    const FrameRule& rule = GetParam();
    // IMREAD, LYIMAGE and the other commands that name PIC need a picture they can open. Without
    // it a read error box would appear and the check for no boxes would fail.
    ctrl_fixture::PutSheet(fake_.install, "PIC", 4, 4, {SprtInfo{0, 0, 4, 4, 0, 0}},
                           [](int, int) { return 0xFF00FF00u; });
    // LS leaves the scenario for good, so the line after it can never serve as its marker. The
    // file it opens therefore sets 1998, and then 1999 through the same tail.
    Put("T2", std::string("MOV 1998, 1") + kTail);
    Start(std::string(rule.line) + kTail);
    Frame();
    // Either marker counts, 1998 being there for LS alone. For a command that ends the run both
    // must still be 0, since the tail would only be reached in a second frame.
    EXPECT_EQ(Var(1999) == 1 || Var(1998) == 1, rule.sameFrame) << rule.line;
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{}) << rule.line;
    // A good command must not ask the game to close, and END must ask exactly once. END also has
    // sameFrame false, because nothing after it may run.
    EXPECT_EQ(fake_.close.quits, std::string(rule.line) == "END" ? 1 : 0) << rule.line;
}

// Each row uses parameters the command accepts, so a refusal shows up as an unexpected box.
// VOICEPLAY, SEPLAY and ACTMAKE appear twice because they take parameter lists of different
// shapes, such as a name first or a number first.
INSTANTIATE_TEST_SUITE_P(
    Commands, FrameRuleTest,
    ::testing::Values(
        FrameRule{"LPT 0", true}, FrameRule{"LS \"T2\"", true}, FrameRule{"JP here\nhere:", true},
        FrameRule{"ONJP 0, here\nhere:", true}, FrameRule{"MOV 1, 2", true}, FrameRule{"IF 1, 0, 1, here\nhere:", true},
        FrameRule{"ATIMES 0", false}, FrameRule{"AWAIT 0, 1, 2, 3, 4, 5", false}, FrameRule{"RANDOM 1, 1, 9", true},
        FrameRule{"CMPSTR \"a\", \"A\", here\nhere:", true}, FrameRule{"IMREAD 0, \"PIC\"", true},
        FrameRule{"IMFREE 0", true}, FrameRule{"CURSOR 0, 3", true}, FrameRule{"MOVIE \"M\", \"B\", 1", true},
        FrameRule{"BGMLIST 0, \"A\"", true}, FrameRule{"BGMPLAY \"A\", 0, 0, 0", false},
        FrameRule{"BGMSTOP 0, 0", false}, FrameRule{"BGMWAIT 0", false}, FrameRule{"VOICELIST 0, \"V\"", true},
        FrameRule{"VOICEPLAY \"V\", 0", false}, FrameRule{"VOICEPLAY 0, 12, 0", false}, FrameRule{"VOICESTOP", false},
        FrameRule{"VOICEWAIT", false}, FrameRule{"SEPLAY \"S\", 0, 0", false}, FrameRule{"SEPLAY 0, 0, 0, 1", false},
        FrameRule{"SESTOP 0, 0, 0", false}, FrameRule{"SEWAIT 0, 2", false}, FrameRule{"SEREAD 0, \"S\"", false},
        FrameRule{"SEFREE 0", false}, FrameRule{"MSG 0, 0, \"\", \"a\"", false}, FrameRule{"MWO", false},
        FrameRule{"MWC", false}, FrameRule{"SELECT 1, \"\", 1, 0", false}, FrameRule{"CHKSCEXEC 1", true},
        FrameRule{"SUBTITLE \"s\"", true}, FrameRule{"SETCGFLAG \"C\"", true}, FrameRule{"SETSCENEFLAG \"S\"", true},
        FrameRule{"SETMESSKIP 1", false},
        FrameRule{"SELITEM 0, \"P\", 0, 1, 2, 3, 4, \"H\", 0, 0, 0, 1, 0, 0, 0, 0, 0", true},
        FrameRule{"MESFTSIZE 20", false}, FrameRule{"MESFTCOLOR 0, 1, 2, 3", false}, FrameRule{"MESFTBLOD 1", false},
        FrameRule{"MESFTSHADOW 1", false}, FrameRule{"MESTXAREA 0, 0, 800, 600", false},
        FrameRule{"MESTXKINSOKU 1", false}, FrameRule{"MESTXDOWN 1", false}, FrameRule{"MESNAME 0", false},
        FrameRule{"MESVPLAY 0, \"\"", false}, FrameRule{"MESVSTOP", false}, FrameRule{"MESRUN 0, \"a\", 3", false},
        FrameRule{"BLOGSAVEBEGIN", false}, FrameRule{"BLOGSAVEEND 1, \"x\"", false},
        FrameRule{"SELMAKE 0, 1, 0, 0, 0, 1, 2, 3, 4", false}, FrameRule{"SELRUN 1, 2, \"P\", \"H\"", false},
        FrameRule{"SAVESAM 10, 8", true}, FrameRule{"FACE 1, \"x\"", false}, FrameRule{"END", false},
        FrameRule{"LYIMAGE 0, \"PIC\"", true}, FrameRule{"LYPOS 0, 1, 2, 3", true}, FrameRule{"LYSIZE 0, 10, 10", true},
        FrameRule{"LYCOLOR 0, 255, 1, 2, 3", true}, FrameRule{"LYBLEND 0, 1", true}, FrameRule{"LYANTI 0, 1", true},
        FrameRule{"LYACTION 0, -1", true}, FrameRule{"LYCAMSTATE 0, 1, 0, 100, 100", true},
        FrameRule{"OVERLAP 0, 0", false}, FrameRule{"CAMMOVE 0, 0, 1, 2, 3, 100", false},
        FrameRule{"ACTMAKE 0, 0, 1000, 1, 0", true}, FrameRule{"ACTMAKE 0, 9", true}, FrameRule{"ACTFREE 0", false},
        FrameRule{"ACTPLAY 0", false}, FrameRule{"ACTSTOP 0, 1", false}, FrameRule{"SCREENACT -1", false},
        FrameRule{"MOVIEPAUSE \"M\", 1", false}, FrameRule{"MOVIERATE \"M\", 100", false},
        FrameRule{"MOVIELOOP \"M\", 1", false}));

// A box and its parameter number for each kind of fault; every one but the read error is fatal:
// the game is asked to end, the cursor stays on the command and nothing after it runs.
struct ErrorCase {
    // The faulty command. It stands second in the scenario, behind a plain MOV, and in front of
    // the tail.
    const char* line;
    // The whole text of the box, compared exactly. Parameter numbers in it count from 1, so in MOV
    // the variable is parameter 1 and the value parameter 2.
    const char* box;
    // False only in the rows for files that cannot be read. With these the game carries on behind
    // the box.
    bool fatal;
};

class ErrorBoxTest : public InterpreterTest, public ::testing::WithParamInterface<ErrorCase> {};

// The pieces are macros because adjacent string literals join at compile time. A row can so put a
// long name inside both its command and its expected box and still hold plain pointers.
#define LONG16 "abcdefghijklmnop"
// 64 characters are one too many for a field of 64 bytes, because the terminating zero takes the
// last byte.
#define LONG64 LONG16 LONG16 LONG16 LONG16
// 64 + 64 + 16 + 16 + 16 + 12 = 188 characters, again one more than a field of 188 bytes can hold
// with its zero.
#define LONG188 LONG64 LONG64 LONG16 LONG16 LONG16 "abcdefghijkl"
#define LONG256 LONG64 LONG64 LONG64 LONG64

// The same steps serve fatal and non-fatal faults. One frame must give exactly one box, and then
// the marker and the cursor show whether the interpreter stopped on the command or went past it.
TEST_P(ErrorBoxTest, NamesTheCommandAndTheParameter)
{
    const ErrorCase& c = GetParam();
    // The leading MOV puts the faulty command at offset 14. A cursor that stayed there can then be
    // told from one that was reset to 0.
    Start(std::string("MOV 10, 1\n") + c.line + kTail);
    Frame();
    // Comparing the whole list also proves that the command was refused once, with its first fault
    // only, and that the tail behind it raised no box of its own.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.box}) << c.line;
    EXPECT_EQ(fake_.close.quits, c.fatal ? 1 : 0) << c.line;
    EXPECT_EQ(screen_->IsHalted(), c.fatal);
    // A read error goes on: the next command runs in this frame or, after a command that ends the
    // frame's run, in the next.
    if (!c.fatal && Var(1999) == 0) Frame();
    // After a fatal fault the marker must stay 0. After a read error it must be 1 by now, at the
    // latest through the extra frame above.
    EXPECT_EQ(Var(1999), c.fatal ? 0 : 1) << "the command after it " << (c.fatal ? "did not run" : "ran");
    if (c.fatal) {
        // The MOV takes 4 bytes for the command and 5 for each of its two numbers: 4 + 5 + 5 = 14.
        // A larger value would mean the cursor had moved over the refused command.
        EXPECT_EQ(Pos(), 14u) << "the cursor stays on the command, after the 14 bytes of MOV 10, 1";
        // Later frames run nothing more and show no more boxes.
        Frame();
        Frame();
        // The earlier call emptied the list of boxes, so anything found here was raised by the two
        // frames just run.
        EXPECT_TRUE(TakeBoxes().empty());
        // The counter is not reset in between, so a second request to close from a halted
        // interpreter would make it 2.
        EXPECT_EQ(fake_.close.quits, 1);
    }
}

// The rows cover a wrong number of parameters, a wrong kind and a value out of range. In IF 1, 0,
// 1, 2, "<>", "x", 0 the first comparison holds, so the second is read and its text operand is
// reported as parameter 6. The limits sit one step outside the range, such as variable 2000, image
// 256, layer 16 or cursor 16.
INSTANTIATE_TEST_SUITE_P(
    Faults, ErrorBoxTest,
    ::testing::Values(
        ErrorCase{"MOV 1", "【MOV】パラメータ数が不正エラー(パラメータ数：1個)", true},
        ErrorCase{"MOV 1, 2, 3", "【MOV】パラメータ数が不正エラー(パラメータ数：3個)", true},
        ErrorCase{"MOV \"a\", 1", "【MOV】パラメータタイプが不正エラー(パラメータ：1番)", true},
        ErrorCase{"MOV 1, &3", "【MOV】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"MOV 2000, 1", "【MOV】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"MOV -1, 1", "【MOV】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"MOV 1, $2000", "【MOV】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"MOV 1, ($5 + $3000)", "【MOV】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"MOV 1, <01 02>", "【MOV】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"MOV 1, <03 41 42>", "【MOV】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"MOV 1, <04 00 00 00 00 07 00 00 00>", "【MOV】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"JP 7", "【JP】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"IF 1, \"=>\", 1, 0", "【IF】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"IF 1, 0, 1", "【IF】パラメータ数が不正エラー(パラメータ数：3個)", true},
        ErrorCase{"IF 1, 0, 1, 2, 0, 2, 3, 4", "【IF】パラメータ数が不正エラー(パラメータ数：8個)", true},
        ErrorCase{"IF 1, 0, 1, 2, \"<>\", \"x\", 0", "【IF】パラメータタイプが不正エラー(パラメータ：6番)", true},
        ErrorCase{"IF 1, 0, 1, \"x\"", "【IF】パラメータタイプが不正エラー(パラメータ：4番)", true},
        ErrorCase{"ONJP 0", "【ONJP】パラメータ数が不正エラー(パラメータ数：1個)", true},
        ErrorCase{"ONJP \"0\", 0", "【ONJP】パラメータタイプが不正エラー(パラメータ：1番)", true},
        ErrorCase{"ONJP 1, \"L\", 0", "【ONJP】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"ATIMES", "【ATIMES】パラメータ数が不正エラー(パラメータ数：0個)", true},
        ErrorCase{"AWAIT \"1\", 1, 2, 3, 4, 5", "【AWAIT】パラメータタイプが不正エラー(パラメータ：1番)", true},
        ErrorCase{"AWAIT 0, 1, 2, 3, 4, \"5\"", "【AWAIT】パラメータタイプが不正エラー(パラメータ：6番)", true},
        ErrorCase{"AWAIT 0, 1, 2, 3, 4, 2000", "【AWAIT】パラメータが不正エラー(パラメータ：6番)", true},
        ErrorCase{"RANDOM 1, \"a\", 2", "【RANDOM】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"RANDOM 5000, 1, 2", "【RANDOM】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"CMPSTR \"a\", 1, 0", "【CMPSTR】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"CMPSTR \"a\", \"b\", \"c\"", "【CMPSTR】パラメータタイプが不正エラー(パラメータ：3番)", true},
        ErrorCase{"LS 1", "【LS】パラメータタイプが不正エラー(パラメータ：1番)", true},
        ErrorCase{"CHKSCEXEC 2000", "【CHKSCEXEC】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"SUBTITLE 1", "【SUBTITLE】パラメータタイプが不正エラー(パラメータ：1番)", true},
        ErrorCase{"SETCGFLAG", "【SETCGFLAG】パラメータ数が不正エラー(パラメータ数：0個)", true},
        ErrorCase{"IMREAD 256, \"PIC\"", "【IMREAD】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"IMFREE -1", "【IMFREE】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"CURSOR 256, 0", "【CURSOR】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"CURSOR 0, 16", "【CURSOR】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"LYPOS 16, 0, 0, 0", "【LYPOS】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"LYACTION 0, 256", "【LYACTION】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"LYIMAGE 0, 256", "【LYIMAGE】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"ACTPLAY 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10", "【ACTPLAY】パラメータ数が不正エラー(パラメータ数：11個)",
                  true},
        ErrorCase{"ACTSTOP 256", "【ACTSTOP】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"SCREENACT 256", "【SCREENACT】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"BGMLIST 256, \"A\"", "【BGMLIST】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"BGMPLAY \"A\", 0, \"1\", 0", "【BGMPLAY】パラメータタイプが不正エラー(パラメータ：3番)", true},
        ErrorCase{"BGMWAIT 2", "【BGMWAIT】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"VOICELIST -1, \"V\"", "【VOICELIST】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"VOICEPLAY 1", "【VOICEPLAY】パラメータ数が不正エラー(パラメータ数：1個)", true},
        ErrorCase{"VOICESTOP 1", "【VOICESTOP】パラメータ数が不正エラー(パラメータ数：1個)", true},
        ErrorCase{"SEPLAY 256, 0, 0, 0", "【SEPLAY】パラメータが不正エラー(パラメータ：1番)", true},
        ErrorCase{"SEWAIT 0, 3", "【SEWAIT】パラメータが不正エラー(パラメータ：2番)", true},
        ErrorCase{"SEREAD 0, 1", "【SEREAD】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"SELITEM 0, 1, 0, 1, 2, 3, 4, \"H\", 0, 0, 0, 1, 0, 0, 0, 0, 0",
                  "【SELITEM】パラメータタイプが不正エラー(パラメータ：2番)", true},
        ErrorCase{"SAVESAM", "【SAVESAM】パラメータ数が不正エラー(パラメータ数：0個)", true},
        ErrorCase{"SAVESAM 0, 1, 2", "【SAVESAM】パラメータ数が不正エラー(パラメータ数：3個)", true},
        ErrorCase{"OP77 1", "【未知のコマンド】コマンドシークエラー", true},
        ErrorCase{"SETUP 1, 2", "【未知のコマンド】コマンドシークエラー", true},
        ErrorCase{"IMREAD 0, \"NOSUCH\"", "【IMREAD】読み込みエラー(ファイル名：NOSUCH)", false},
        ErrorCase{"IMREAD 0, \"N234567890123456789012345678901234567890123456789012345678901234\"",
                  "【IMREAD】読み込みエラー(ファイル名："
                  "N234567890123456789012345678901234567890123456789012345678901234)",
                  false},
        // Names too long for their fields are refused as names that cannot be read, never cut to
        // another name: 64 bytes for images, cursors and movies, 256 for transition pictures, 188
        // for the rain's drop image.
        ErrorCase{"SAVESAM 40, \"" LONG64 "\"", "【SAVESAM】読み込みエラー(ファイル名：" LONG64 ")", false},
        ErrorCase{"MOVIEPAUSE \"" LONG64 "\", 1", "【MOVIEPAUSE】読み込みエラー(ファイル名：" LONG64 ")", false},
        ErrorCase{"OVERLAP 2, 100, 0, \"" LONG256 "\"", "【OVERLAP】読み込みエラー(ファイル名：" LONG256 ")", false},
        ErrorCase{"ACTMAKE 0, 3, 1, 2, 3, 4, \"" LONG188 "\"", "【ACTMAKE】読み込みエラー(ファイル名：" LONG188 ")",
                  false}));

// A driven clock stands still while a frame runs, so the time budget can't end the run here. That
// leaves the commands themselves to end it, and a limit on their number would show up as a missing
// value.
TEST_F(InterpreterTest, AThousandMovesRunInOneFrameOnADrivenClock)
{
    std::string text;
    // Each line stores a different result, i * 3 + 1, which gives 1 for variable 0 and 2998 for
    // variable 999. A skipped or misplaced command is thus found by its value.
    for (int i = 0; i < 1000; ++i) text += "MOV " + std::to_string(i) + ", (" + std::to_string(i) + " * 3 + 1)\n";
    Start(text + kTail);
    Frame();
    // ASSERT leaves the test at the first wrong variable, where EXPECT could print up to a
    // thousand failures for one cause.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Var(i), i * 3 + 1) << i;
    EXPECT_EQ(Var(1999), 1);
}

// The budget is measured by counting commands. Every MOV writes 7 to its own variable, so the
// number of sevens is the number of commands run so far.
TEST_F(InterpreterTest, TheRunOfAFrameEndsWhenThirtyMillisecondsHavePassed)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "MOV " + std::to_string(i) + ", 7\n";
    Start(text + kTail);
    // Each reading of the clock finds it 1 ms later: the frame's start is read once, then the
    // clock once after each command, so the command that finds 30 ms gone is the last.
    std::unique_ptr<platform::Clock> creeping = std::make_unique<interp_fixture::CreepingClock>(5000, 1);
    // After the swap the interpreter reads the creeping clock, and the local pointer owns the
    // earlier one until it is put back at the end.
    std::swap(platform::Get().clock, creeping);
    // Variables 0 to 99 were cleared when the game started, so each 7 stands for a command that
    // has run.
    auto countSet = [&] {
        int set = 0;
        for (int i = 0; i < 100; ++i) set += Var(i) == 7;
        return set;
    };
    fake_.input.Poll();
    screen_->Move();
    // If the frame starts at time t, the reading after command n is t + n. The thirtieth finds 30
    // ms gone and ends the run, so variable 29 is written and variable 30 is not.
    EXPECT_EQ(countSet(), 30);
    EXPECT_EQ(Var(29), 7);
    EXPECT_EQ(Var(30), 0);
    screen_->Move();
    // The second frame reads its own start time and gets a full budget again, so it takes the next
    // thirty commands from where the cursor stopped.
    EXPECT_EQ(countSet(), 60);
    // A clock that jumps 40 ms a reading lets one command through per frame.
    platform::Get().clock = std::make_unique<interp_fixture::CreepingClock>(9000, 40);
    screen_->Move();
    // The first reading after a command is already 40 ms past the start, which is over the limit.
    // The budget is checked after a command and not before it, so even the slowest clock lets the
    // scenario move on by one: 60 + 1 = 61.
    EXPECT_EQ(countSet(), 61);
    // The local pointer still owns the clock from before the first swap. This returns it to the
    // platform, and the 40 ms clock is destroyed when the pointer leaves its scope.
    std::swap(platform::Get().clock, creeping);
}

TEST_F(InterpreterTest, TheEndOfTheCommandAreaEndsTheScenarioWithItsReport)
{
    // This scenario has no tail with an endless wait, so after the second MOV the cursor stands at
    // the end of the commands.
    Start("MOV 3, 4\nMOV 5, 6\n");
    Frame();
    EXPECT_EQ(Var(3), 4);
    EXPECT_EQ(Var(5), 6);
    // Running off the end gives the same box as an unknown opcode, and does so in the very frame
    // that ran the last command.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"【未知のコマンド】コマンドシークエラー"});
    EXPECT_EQ(fake_.close.quits, 1) << "the base interpreter's end of a scenario ends the game";
    EXPECT_TRUE(screen_->IsHalted());
    Frame();
    EXPECT_TRUE(TakeBoxes().empty()) << "reported once";
}

TEST_F(InterpreterTest, EndClosesTheGameWithoutMovingOn)
{
    Start("END\nMOV 1, 1\n");
    // Busy is set first so that the check after the frame proves END cleared it, and not that it
    // was never set.
    screen_->SetBusy(1);
    Frame();
    EXPECT_EQ(fake_.close.quits, 1);
    EXPECT_FALSE(screen_->IsBusy());
    // END is the first command, at offset 0, and the cursor is still there. The MOV behind it is
    // never reached.
    EXPECT_EQ(Pos(), 0u);
    EXPECT_EQ(Var(1), 0);
    // Unlike running out of commands, a scenario closed by END shows no box.
    EXPECT_TRUE(TakeBoxes().empty());
}

// Each cause is tried alone, so a cause that works only together with another would fail its row.
// The right button and Space are there as keys that must not skip.
TEST_F(InterpreterTest, SkipTestHoldsForEachOfItsCauses)
{
    Start(std::string("MOV 1, 1") + kTail);
    struct Case {
        // Keys that go down before the row's poll. They are let go again at the end of the row.
        std::vector<uint8_t> pressed;  // pressed in this frame
        // The interpreter's own flag, set through SetSkipFlag. It is enough without a key.
        bool skipFlag;
        // The game option. It makes the test hold with no key and no flag.
        bool noneEffect;
        bool skip;
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{key::Return}, false, false, true},
        {{key::LButton}, false, false, true},
        {{key::RButton}, false, false, false},
        {{key::Space}, false, false, false},
        {{key::Control}, false, false, true},
        {{}, true, false, true},
        {{}, false, true, true},
    };
    platform::ScriptedInput& input = GameInstall::Input();
    for (const Case& c : cases) {
        for (uint8_t k : c.pressed) input.SetKey(k, true);
        GameInstall::Clock().Advance(30);
        // IsSkip goes by the state the last poll took. Without a poll at this point it would still
        // see the keys of the row before.
        fake_.input.Poll();
        screen_->SetSkipFlag(c.skipFlag);
        fake_.options.noneEffect = c.noneEffect;
        EXPECT_EQ(screen_->IsSkip(), c.skip) << c.pressed.size() << c.skipFlag << c.noneEffect;
        for (uint8_t k : c.pressed) input.SetKey(k, false);
        GameInstall::Clock().Advance(30);
        // This second poll sees the keys released, so that the next row starts with nothing held.
        fake_.input.Poll();
    }
    // Enter and the left button skip only in the frame that presses them; Ctrl while it is held.
    input.SetKey(key::Return, true);
    input.SetKey(key::Control, true);
    fake_.input.Poll();
    // The first poll sees both keys go down and the second finds them merely held. From here on
    // Enter must have no effect, while Ctrl still counts.
    fake_.input.Poll();
    screen_->SetSkipFlag(false);
    fake_.options.noneEffect = false;
    EXPECT_TRUE(screen_->IsSkip());
    input.SetKey(key::Control, false);
    fake_.input.Poll();
    // With Ctrl up and the flag and the option both off, the held Enter is the only thing left
    // that could cause a skip.
    EXPECT_FALSE(screen_->IsSkip()) << "Enter held, not pressed";
    input.SetKey(key::Return, false);
}

TEST_F(InterpreterTest, ANewGameClearsItsVariablesAndAReplayKeepsThem)
{
    // The values lie on both sides of the border: 0 and 999 are the first and last variables
    // cleared for a new game, and 1000 is the first that outlives it.
    fake_.game.valList[0] = 5;
    fake_.game.valList[999] = 6;
    fake_.game.valList[1000] = 7;  // global
    Start("END\n");
    EXPECT_EQ(Var(0), 0);
    EXPECT_EQ(Var(999), 0);
    EXPECT_EQ(Var(1000), 7);

    // The first Start set this variable to 0, so it needs a value again before the replay can show
    // that it keeps one.
    fake_.game.valList[0] = 5;
    // Passing a parent screen to Start is what makes the run a scene replay. The parent itself is
    // built without one.
    CDIBSnrBaseScreen parent(fake_.services, nullptr);
    Start("END\n", &parent);
    EXPECT_EQ(Var(0), 5) << "a scene replay keeps the variables of the game";
}

// The debugger plug-in of the install folder, loaded in-process; its calls go to a log file.
class InterpreterPluginTest : public InterpreterTest {
protected:
    // Call this before Start, because the first reports come while the scenario is being set up.
    // The library is copied into the install folder under the name PLDebug.so.
    void LoadPlugin(const char* library)
    {
        ASSERT_TRUE(
            archive_fixture::WriteBytes(fake_.install.native() + "/PLDebug.so", archive_fixture::ReadBytes(library)));
        log_ = fake_.install.native() + "/plugin.log";
        // The variable carries the path of the log into the plug-in, which shares this process and
        // its environment. It is set ahead of Load so that it is in place from the plug-in's first
        // moment.
        setenv("PELORUS_TEST_PLUGIN_LOG", log_.c_str(), 1);
        ASSERT_TRUE(fake_.debug.Load(fake_.install.engine()));
    }
    void TearDown() override
    {
        // The base fixture goes first, while the library is still loaded, so a report made during
        // its teardown would still find the plug-in's code.
        InterpreterTest::TearDown();
        fake_.debug.Free();
        unsetenv("PELORUS_TEST_PLUGIN_LOG");
    }
    // Returns the lines written since the previous call. The file is removed after reading, so
    // each test step sees only its own reports. This relies on the plug-in opening the log by name
    // again for later writes.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> lines;
        std::istringstream in(archive_fixture::ReadBytes(log_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::remove(log_.c_str());
        return lines;
    }
    std::string log_;
};

TEST_F(InterpreterPluginTest, HearsOfEveryVariableChangeTheFileAndEachCommand)
{
    LoadPlugin(PELORUS_TEST_DEBUG_PLUGIN);
    // Variable 998 starts at 3, yet its report below must say 0. This proves that the variables
    // are cleared before they are reported.
    fake_.game.valList[998] = 3;
    Start(
        "MOV 10, 5\nMOV 11, ($10 * 4 - 1)\nCHKSCEXEC 12\nRANDOM 13, 4, 4\nATIMES 0\nAWAIT 1, 20, 21, 22, 23, 24\n"
        "LS \"T2\"\n");
    // T2 is written after Start and still found, because LS opens it only when it runs, in the
    // third frame.
    Put("T2", "MOV 14, 9\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
    std::vector<std::string> log = TakeLog();
    // Initialize reports the variables of the game, all cleared, then the compositor its 32 layers
    // (eleven exports each); StartFile the file.
    ASSERT_EQ(log.size(), 1000u + 32 * 11 + 1);
    // Only variables 0 to 999 are reported at the start. The global ones from 1000 on get no line.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(log[i], "PLDOnUpdateValue " + std::to_string(i) + " 0");
    EXPECT_EQ(log[1000], "PLDOnUpdateLayImage 0 0  0 0 none");
    // rfind with position 0 can match only at the start of the line, so this is a test for the
    // prefix.
    for (size_t i = 1000; i < 1000 + 32 * 11; ++i) EXPECT_EQ(log[i].rfind("PLDOnUpdateLay", 0), 0u) << log[i];
    EXPECT_EQ(log.back(), "PLDOnSnrFileChange T");

    Frame();
    // Command sizes: MOV 10, 5 is 4 + 5 + 5 bytes; MOV 11 with its six expression pairs 4 + 5 + 49;
    // CHKSCEXEC 9; RANDOM 19; ATIMES 9; AWAIT 34.
    const std::vector<std::string> first = {
        "PLDOnUpdateValue 10 5", "PLDOnSnrCmdChange 14", "PLDOnUpdateValue 11 19", "PLDOnSnrCmdChange 72",
        "PLDOnUpdateValue 12 0", "PLDOnSnrCmdChange 81", "PLDOnSnrCmdChange 100",  "PLDOnSnrCmdChange 109",
    };
    // Each command reports its variable first and then the offset of the next command: 14, 14 + 58
    // = 72, 81, 100, 109. The value of MOV 11 is 5 * 4 - 1 = 19. ATIMES ends the frame, so AWAIT
    // is not in this list.
    EXPECT_EQ(TakeLog(), first);
    Frame({key::Escape});
    // The five variables are reported in the order of AWAIT's parameters. Escape is the fourth
    // key, so variable 23 gets the 1. The offset then grows by the 34 bytes of AWAIT, from 109 to
    // 143.
    const std::vector<std::string> second = {
        "PLDOnUpdateValue 20 0", "PLDOnUpdateValue 21 0", "PLDOnUpdateValue 22 0",
        "PLDOnUpdateValue 23 1", "PLDOnUpdateValue 24 0", "PLDOnSnrCmdChange 143",
    };
    EXPECT_EQ(TakeLog(), second);
    Frame();
    // LS reports the new file and the offset 0 in it, with no offset in the old file. The commands
    // of T2 follow in the same frame until its ATIMES ends the run at 14 + 9 = 23.
    const std::vector<std::string> third = {
        "PLDOnSnrFileChange T2", "PLDOnSnrCmdChange 0",  "PLDOnUpdateValue 14 9",
        "PLDOnSnrCmdChange 14",  "PLDOnSnrCmdChange 23",
    };
    EXPECT_EQ(TakeLog(), third);
    EXPECT_EQ(Var(13), 4) << "RANDOM is not reported";
    EXPECT_STREQ(fake_.game.snrName, "T2");
}

TEST_F(InterpreterPluginTest, APluginWithoutTheCommandExportGetsNoSuchCalls)
{
    LoadPlugin(PELORUS_TEST_VALUES_PLUGIN);
    Start("MOV 10, 5\nMOV 11, 6\nEND\n");
    // The reports of the start-up are thrown away, so that the comparison below covers the frame
    // alone.
    TakeLog();
    Frame();
    // The value reports still arrive although the other export is missing, so each export is
    // optional by itself.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"PLDOnUpdateValue 10 5", "PLDOnUpdateValue 11 6"}));
    EXPECT_EQ(fake_.close.quits, 1);
}

// Damaged commands of every opcode: no parameters, cut-off parameters, unknown kinds, far too many
// parameters, huge and negative indices. Every one is either run or refused with a box; the
// sanitizer build finds any read or write outside the file, the tables or the buffers.
TEST_F(InterpreterTest, MalformedCommandsOfEveryKindAreRefusedOrRunSafely)
{
    // Each text is put behind every opcode tried. The lists include one of 80 parameters, texts of
    // 300 and 70 characters, indices at both ends of the 32-bit range, and division and remainder
    // by zero.
    const std::vector<std::string> bodies = {
        "",
        "<01>",
        "<03 41 42>",
        "<04 01 00 00 00 ff ff>",
        "<05 01 00>",
        "?7, ?9, ?0",
        "-2147483648, 2147483647, -1, 65536, 2000",
        "$1999, $-5, \"\", &255, &-1, &70000",
        "\"" + std::string(300, 'x') + "\", \"" + std::string(70, 'y') + "\", 0",
        "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, "
        "29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, "
        "56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79",
        "255, \"a\", 15, -1, (1 / 0), (5 % 0), [1 +]",
        "1, 2, 3, 4, 5, 6, 7, 8",
        "4, 100, 5, 50, 0, 0, 0, 0",
    };
    // The loop takes its opcodes from the interpreter's own table, so a newly added command is
    // tried here without any change to the test.
    for (const CDIBSnrBaseScreen::HandlerEntry& entry : CDIBSnrBaseScreen::Handlers()) {
        if (entry.opcode == SNR_END || entry.opcode == SNR_LS) continue;
        for (const std::string& body : bodies) {
            // If a check fails inside this round, the message names the command and the body that
            // were running.
            SCOPED_TRACE(std::string(entry.name) + " " + body);
            // The form OP with a number writes the opcode directly, so OP5 is MOV. This way one
            // line of code can build a command for every entry.
            Start("OP" + std::to_string(entry.opcode) + " " + body + kTail);
            // Three frames give a command that waits or works in phases the chance to run its
            // later steps. A refused command halts the interpreter and ends the loop early.
            for (int i = 0; i < 3 && !screen_->IsHalted(); ++i) Frame();
            // Both outcomes are allowed, so the boxes are only emptied. Together with the reset of
            // the close counter this keeps one round from showing up in the next.
            TakeBoxes();
            fake_.close.quits = 0;
        }
    }
}

}  // namespace
