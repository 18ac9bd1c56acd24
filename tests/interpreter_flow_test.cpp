// The flow and variable commands: IF with every operator spelling and both comparison counts,
// ONJP, CMPSTR, RANDOM over its bounds, the timed wait with its key latches, LS, and the commands
// that record game state.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "platform/Encoding.h"
#include "platform/KeyCodes.h"
#include "support/ArchiveFixture.h"
#include "support/InterpreterFixture.h"

namespace {

using interp_fixture::InterpreterTest;
namespace key = platform::key;

// Variable 1 says where the branch went: 1 it jumped, 2 it went on. Then the scenario waits.
std::string Branch(const std::string& command)
{
    // A command that goes on falls into MOV 1, 2 and jumps over the other branch; one that jumps
    // lands on yes and sets 1. Both paths meet at done, so 1999 tells that the run went on at all.
    // The command must name yes as its target.
    return command +
           "\nMOV 1, 2\nJP done\nyes:\nMOV 1, 1\ndone:\nMOV 1999, 1\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, "
           "1994\n";
}

struct IfCase {
    // Everything of the IF but its target, which the test appends. "5, 0, 5" becomes IF 5, 0, 5,
    // yes.
    const char* operands;  // left, operator, right [, left, operator, right]
    bool jumps;
};

class IfTest : public InterpreterTest, public ::testing::WithParamInterface<IfCase> {};

TEST_P(IfTest, JumpsWhenEveryComparisonHolds)
{
    const IfCase& c = GetParam();
    Start(Branch(std::string("IF ") + c.operands + ", yes"));
    Frame();
    EXPECT_TRUE(TakeBoxes().empty()) << c.operands;
    // A 0 here would mean that neither branch ran. The two outcomes are therefore 1 and 2, both
    // different from a cleared variable.
    EXPECT_EQ(Var(1), c.jumps ? 1 : 2) << c.operands;
    EXPECT_EQ(Var(1999), 1) << "the next command runs in the same frame";
}

// For each operator (as its code and in every spelling): 5 against 5, 4 against 5, 6 against 5.
INSTANTIATE_TEST_SUITE_P(
    Operators, IfTest,
    ::testing::Values(IfCase{"5, 0, 5", true}, IfCase{"4, 0, 5", false}, IfCase{"6, 0, 5", false},
                      IfCase{"5, \"=\", 5", true}, IfCase{"4, \"=\", 5", false}, IfCase{"5, \"==\", 5", true},
                      IfCase{"6, \"==\", 5", false}, IfCase{"5, \"＝\", 5", true}, IfCase{"4, \"＝\", 5", false},
                      IfCase{"5, 1, 5", false}, IfCase{"4, 1, 5", true}, IfCase{"6, 1, 5", true},
                      IfCase{"5, \"!=\", 5", false}, IfCase{"4, \"!=\", 5", true}, IfCase{"5, \"<>\", 5", false},
                      IfCase{"6, \"<>\", 5", true}, IfCase{"5, \"≠\", 5", false}, IfCase{"4, \"≠\", 5", true},
                      IfCase{"5, 2, 5", false}, IfCase{"4, 2, 5", true}, IfCase{"6, 2, 5", false},
                      IfCase{"5, \"<\", 5", false}, IfCase{"4, \"<\", 5", true}, IfCase{"5, \"＜\", 5", false},
                      IfCase{"4, \"＜\", 5", true}, IfCase{"5, 3, 5", false}, IfCase{"4, 3, 5", false},
                      IfCase{"6, 3, 5", true}, IfCase{"5, \">\", 5", false}, IfCase{"6, \">\", 5", true},
                      IfCase{"5, \"＞\", 5", false}, IfCase{"6, \"＞\", 5", true}, IfCase{"5, 4, 5", true},
                      IfCase{"4, 4, 5", true}, IfCase{"6, 4, 5", false}, IfCase{"5, \"<=\", 5", true},
                      IfCase{"6, \"<=\", 5", false}, IfCase{"5, \"≦\", 5", true}, IfCase{"6, \"≦\", 5", false},
                      IfCase{"5, 5, 5", true}, IfCase{"4, 5, 5", false}, IfCase{"6, 5, 5", true},
                      IfCase{"5, \">=\", 5", true}, IfCase{"4, \">=\", 5", false}, IfCase{"5, \"≧\", 5", true},
                      IfCase{"4, \"≧\", 5", false},
                      // Signed 32-bit comparisons; operator codes outside 0..5 never hold.
                      IfCase{"-1, \"<\", 1", true}, IfCase{"-2147483648, \"<\", 2147483647", true},
                      IfCase{"5, 6, 5", false}, IfCase{"5, -1, 5", false},
                      // Values from variables and expressions.
                      IfCase{"$1000, 0, 0", true}, IfCase{"(2 * 3), \">\", (10 / 2)", true},
                      // Two comparisons: both must hold; the first that fails decides, and what follows it is
                      // not looked at.
                      IfCase{"5, \">\", 5, 2, \"<\", 1", false}, IfCase{"1, 0, 1, 2, \"<\", 1", false},
                      IfCase{"1, 0, 1, 2, \">\", 1", true}, IfCase{"1, 0, 2, 2, \"=>\", 1", false}));

struct OnJpCase {
    int32_t index;
    // Every landing place writes its own number. 9 is used for going on because 0 already stands
    // for the first label.
    int32_t landed;  // 0, 1, 2 for the label, 9 when it went on
};

class OnJpTest : public InterpreterTest, public ::testing::WithParamInterface<OnJpCase> {};

TEST_P(OnJpTest, JumpsToTheLabelOfTheIndex)
{
    const OnJpCase& c = GetParam();
    // Each branch but the last jumps to done, and l2 runs straight into it. Without those jumps a
    // landing on l0 would go on through l1 and l2 and always end with 2.
    Start("ONJP " + std::to_string(c.index) +
          ", l0, l1, l2\nMOV 1, 9\nJP done\nl0:\nMOV 1, 0\nJP done\nl1:\nMOV 1, 1\nJP done\nl2:\nMOV 1, 2\n"
          "done:\nMOV 1999, 1\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Var(1), c.landed) << c.index;
    EXPECT_EQ(Var(1999), 1);
}

// With three labels, index 2 is the last that jumps and 3 the first that goes on. Negative indices
// go on as well, down to the smallest 32-bit number, and none of them is an error.
INSTANTIATE_TEST_SUITE_P(Indices, OnJpTest,
                         ::testing::Values(OnJpCase{0, 0}, OnJpCase{1, 1}, OnJpCase{2, 2}, OnJpCase{3, 9},
                                           OnJpCase{-1, 9}, OnJpCase{INT_MIN, 9}));

TEST_F(InterpreterTest, OnJpReadsOnlyTheLabelsUpToItsChoice)
{
    // A text after the chosen label is never read, so it is no error.
    Start(Branch("ONJP 0, yes, \"x\""));
    // Only what lies up to the chosen label is checked. The same text in front of the choice, as
    // in ONJP 1, "L", 0, is refused as parameter 2.
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Var(1), 1);

    // Beyond the labels the interpreter keeps the starts of, the walk steps on.
    std::string labels;
    // 99 placeholders take the indices 0 to 98, so yes stands at index 99 and the command has 101
    // parameters in all.
    for (int i = 0; i < 99; ++i) labels += "0, ";
    Start(Branch("ONJP 99, " + labels + "yes"));
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Var(1), 1);
}

struct TextCase {
    const char* first;
    const char* second;
    bool equal;
};

class CmpStrTest : public InterpreterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CmpStrTest, ComparesLengthsAndBytesWithAsciiLettersInEitherCase)
{
    const TextCase& c = GetParam();
    // Both texts are put between quotes in the scenario, so an empty string becomes an empty text
    // parameter and not a missing one.
    Start(Branch(std::string("CMPSTR \"") + c.first + "\", \"" + c.second + "\", yes"));
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Var(1), c.equal ? 1 : 2) << c.first << " / " << c.second;
    EXPECT_EQ(Var(1999), 1) << "the next command runs in the same frame";
}

// "a[" and "A{" differ in their second characters by the same 0x20 that separates small from
// capital letters. They must stay different, because only A to Z are folded. The kana rows show
// that the second byte of a two-byte character is left alone even when it looks like a letter.
INSTANTIATE_TEST_SUITE_P(
    Texts, CmpStrTest,
    ::testing::Values(TextCase{"abc", "abc", true}, TextCase{"Hello", "hELLO", true}, TextCase{"", "", true},
                      TextCase{"abc", "abd", false}, TextCase{"abc", "abcd", false}, TextCase{"abcd", "abc", false},
                      TextCase{"a[", "A{", false}, TextCase{"a", "", false},
                      // Shift-JIS: "ア" is 83 41 and "ヂ" 83 61; folding the trail byte would make them equal.
                      TextCase{"ア", "ヂ", false}, TextCase{"xアy", "XアY", true},
                      // Full-width letters are not folded.
                      TextCase{"Ａ", "ａ", false}, TextCase{"漢字", "漢字", true}));

TEST_F(InterpreterTest, CmpStrComparesTwoStringVariablesNotOneBufferWithItself)
{
    // The texts are set before Start and survive it, unlike variables 0 to 999. All three
    // scenarios below can therefore use them.
    std::strcpy(fake_.game.strList[1], "abc");
    std::strcpy(fake_.game.strList[2], "xyz");
    Start(Branch("CMPSTR &1, &2, yes"));
    Frame();
    // If both parameters were expanded into one buffer, the second text would overwrite the first
    // and the comparison would find xyz equal to itself. That would give 1 in place of 2.
    EXPECT_EQ(Var(1), 2);
    // The same check with the variables named inside a quoted text, which is a different way for
    // their contents to reach the command.
    Start(Branch("CMPSTR \"&{1}\", \"&{2}\", yes"));
    Frame();
    EXPECT_EQ(Var(1), 2);
    std::strcpy(fake_.game.strList[2], "ABC");
    Start(Branch("CMPSTR \"&{1}\", &2, yes"));
    Frame();
    // Now abc meets ABC, so letters are folded in texts from variables too. The two ways of naming
    // a variable are mixed here.
    EXPECT_EQ(Var(1), 1);
}

// The generator as start-up seeds it: seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF.
int NextRand(uint32_t& seed)
{
    // Unsigned arithmetic wraps at 32 bits, which the generator depends on. From the seed 12345
    // the next one is 2644521496; shifted by 16 that is 40352, and the mask leaves 7584 as the
    // first draw.
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

TEST_F(InterpreterTest, RandomDrawsFromTheSmallerToTheLargerBound)
{
    struct Case {
        const char* bounds;
        // The bounds in ascending order, whichever way the command gives them. They are 64 bits
        // wide because the full 32-bit range holds 4294967296 values, a count that doesn't fit in
        // 32 bits.
        int64_t lo, hi;  // -1, -1: the bounds are equal and nothing is drawn
    };
    const Case cases[] = {
        {"5, 5", 5, 5},
        {"-5, -5", -5, -5},
        {"9, 1", 1, 9},
        {"1, 9", 1, 9},
        {"-3, 3", -3, 3},
        {"-2147483648, 2147483647", INT32_MIN, INT32_MAX},
        {"2147483647, -2147483648", INT32_MIN, INT32_MAX},
        {"0, 100000", 0, 100000},
    };
    for (const Case& c : cases) {
        std::string text;
        // Twenty draws go to variables 10 to 29, so that the sequence is compared and not a single
        // lucky value.
        for (int i = 0; i < 20; ++i) text += "RANDOM " + std::to_string(10 + i) + ", " + c.bounds + "\n";
        Start(text + "ATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
        // The seed is set after Start and right before the frame, so the first RANDOM takes the
        // first number of the sequence.
        GameSrand(12345);
        Frame();
        uint32_t seed = 12345;
        for (int i = 0; i < 20; ++i) {
            int64_t expected = c.lo;
            // The lower bound plus the remainder by the number of values. For 1 to 9 the first
            // draw of 7584 leaves 6 when divided by 9, which gives 7. A draw is at most 32767, so
            // wider ranges are not reached in full.
            if (c.lo != c.hi) expected = c.lo + NextRand(seed) % (c.hi - c.lo + 1);
            EXPECT_EQ(Var(10 + i), expected) << c.bounds << " #" << i;
            EXPECT_GE(Var(10 + i), c.lo);
            EXPECT_LE(Var(10 + i), c.hi);
        }
        // Equal seeds at the end prove that both sides drew the same number of times. One extra
        // draw in the interpreter would show here even if every value matched.
        EXPECT_EQ(GameRandSeed(), seed) << c.bounds << ": equal bounds draw nothing";
    }
}

TEST_F(InterpreterTest, AWaitOfASecondAtThirtyMillisecondTicksEndsThirtyFourFramesLater)
{
    fake_.clock.tick = 30;
    // The 7 marks the variable as not yet written, since the end of the wait puts a 0 there. It
    // has to be one of the variables from 1000 on, because Start clears those below.
    fake_.game.valList[1990] = 7;
    Start("ATIMES 1000\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\nMOV 1999, 1\nATIMES -1\nAWAIT 0, 1, 2, 3, 4, 5\n");
    Frame();
    EXPECT_EQ(screen_->GetTimerTarget(), 1000u);
    EXPECT_EQ(screen_->GetTimerElapsed(), 0u);
    EXPECT_EQ(Var(1999), 0) << "ATIMES ends the frame's run";
    int frames = 1;
    // The bound of 100 frames turns a wait that never ends into a failed check instead of a
    // hanging test.
    while (Var(1990) == 7 && frames < 100) {
        Frame();
        ++frames;
        if (Var(1990) == 7) {
            EXPECT_EQ(screen_->GetStep(), 1) << "waiting in phase 1";
        }
    }
    // The first frame only starts the timer and is not counted. After 33 more frames 990 ms have
    // passed, which is short of the target, and the next one ends the wait.
    EXPECT_EQ(frames - 1, 34) << "30 x 34 = 1020 is the first count of ticks that reaches 1000";
    // The end of the wait puts the target, the elapsed time and the phase back to 0, so a
    // following wait starts afresh.
    EXPECT_EQ(screen_->GetTimerTarget(), 0u);
    EXPECT_EQ(screen_->GetTimerElapsed(), 0u);
    EXPECT_EQ(screen_->GetStep(), 0);
    EXPECT_EQ(Var(1999), 0) << "the end of AWAIT ends the frame's run too";
    Frame();
    EXPECT_EQ(Var(1999), 1);
}

TEST_F(InterpreterTest, AWaitWithoutTimeEndsInTheNextFrameWithNoKeys)
{
    // The five variables lie above 999 so that their 7 survives Start. A 7 that is still there
    // means AWAIT has not written yet.
    for (int i = 20; i < 25; ++i) fake_.game.valList[1000 + i] = 7;
    Start("ATIMES 0\nAWAIT 1, 1020, 1021, 1022, 1023, 1024\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
    Frame();
    // ATIMES ended this frame's run, so even a wait of no time finishes only in the frame after
    // it.
    EXPECT_EQ(Var(1020), 7);
    Frame();
    for (int i = 20; i < 25; ++i) EXPECT_EQ(Var(1000 + i), 0) << i;
}

TEST_F(InterpreterTest, EachLatchedKeyEndsAWaitForKeysAndLandsInItsVariable)
{
    // The order is that of AWAIT's five variables and also of the latches, so one index serves for
    // all three.
    const uint8_t keys[] = {key::LButton, key::RButton, key::Return, key::Escape, key::Space};
    for (int k = 0; k < 5; ++k) {
        Start(
            "ATIMES -1\nAWAIT 1, 20, 21, 22, 23, 24\nMOV 1999, 1\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
        Frame();
        Frame();
        Frame({key::Tab});  // not one of the five
        // ATIMES takes 9 bytes, so offset 9 is AWAIT itself. The cursor stays on the command for
        // as long as it waits.
        EXPECT_EQ(Pos(), 9u) << "still waiting";
        Frame({keys[k]});
        // Exactly one variable may be 1. With Escape, k is 3, so variable 23 is set and 20, 21, 22
        // and 24 are 0. Start cleared what the previous key left there.
        for (int v = 0; v < 5; ++v) EXPECT_EQ(Var(20 + v), v == k ? 1 : 0) << k << " " << v;
        EXPECT_FALSE(screen_->GetLatch(k)) << "cleared by the end of the wait";
        Frame();
        EXPECT_EQ(Var(1999), 1);
    }
}

TEST_F(InterpreterTest, KeysLatchBetweenTheTimerAndTheEndOfTheWaitOnly)
{
    fake_.clock.tick = 30;
    // A key pressed in the frame that starts the timer is cleared by it; one pressed while sound
    // commands hold the frames stays latched; a wait without the key mode runs its full time and
    // then reports it.
    Start(
        "ATIMES 150\nVOICESTOP\nVOICESTOP\nAWAIT 0, 20, 21, 22, 23, 24\n"
        "ATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
    // The timer starts in this frame and drops the Enter pressed with it. Variable 22 must
    // therefore still be 0 at the end.
    Frame({key::Return});
    EXPECT_FALSE(screen_->GetLatch(CDIBSnrBaseScreen::LATCH_ENTER));
    // Space goes down while the first VOICESTOP runs, before AWAIT has begun. The latch has to
    // hold it until then.
    Frame({key::Space});  // 30 ms of 150
    EXPECT_TRUE(screen_->GetLatch(CDIBSnrBaseScreen::LATCH_SPACE));
    Frame();  // 60
    Frame();  // 90: AWAIT waits with Space latched
    EXPECT_EQ(screen_->GetStep(), 1);
    Frame();  // 120
    EXPECT_EQ(screen_->GetStep(), 1);
    // The latch is already set but its variable is not. AWAIT writes its results only when it
    // ends.
    EXPECT_EQ(Var(24), 0);
    // Five frames of 30 ms reach 150 exactly, and reaching the target is enough. Space did not end
    // the wait sooner, because the first parameter of AWAIT is 0.
    Frame();  // 150: the end
    EXPECT_EQ(screen_->GetStep(), 0);
    EXPECT_EQ(Var(24), 1);
    EXPECT_EQ(Var(22), 0);
    EXPECT_FALSE(screen_->GetLatch(CDIBSnrBaseScreen::LATCH_SPACE));
}

TEST_F(InterpreterTest, LsReadsAnotherFileAndRunsItsFirstCommandInTheSameFrame)
{
    // VOICESTOP ends the run once per round. Without it the file would load itself again and again
    // within one frame.
    Put("NEXT", "MOV 2, ($2 + 10)\nVOICESTOP\nLS \"next\"\n");
    Start("MOV 2, 1\nLS \"NEXT\"\n");
    Frame();
    // 1 from the first file plus 10 from the second. The new file's first command ran in the frame
    // of the LS and saw the variables of the old one.
    EXPECT_EQ(Var(2), 11);
    EXPECT_STREQ(fake_.game.snrName, "NEXT");
    // The same name again reads it again from its first command; the variables stay.
    Frame();
    EXPECT_EQ(Var(2), 21);
    // The name is kept as the command spells it, here in small letters, although the file found is
    // the same one.
    EXPECT_STREQ(fake_.game.snrName, "next");
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(InterpreterTest, LsOfAFileThatCannotBeReadEndsTheScenarioWithTheReadError)
{
    const std::string longName(64, 'L');
    for (const std::string& name : {std::string("NOPE"), longName}) {
        // If the name of 64 characters were cut to 63, this file would open and set variable 3 to
        // 3 without any error.
        Put(longName.substr(0, 63), "MOV 3, 3\n");  // what a cut name would open
        Start("LS \"" + name + "\"\nMOV 3, 4\n");
        Frame();
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"【LS】読み込みエラー(ファイル名：" + name + ")"});
        // Other commands go on after a read error, but an LS that fails has no next file to run,
        // so this one is fatal.
        EXPECT_EQ(fake_.close.quits, 1);
        EXPECT_TRUE(screen_->IsHalted());
        // 3 would mean the file with the cut name ran, and 4 that the old scenario went on behind
        // the LS.
        EXPECT_EQ(Var(3), 0);
        Frame();
        EXPECT_TRUE(TakeBoxes().empty());
        fake_.close.quits = 0;
    }
}

TEST_F(InterpreterTest, ChkScExecTellsWhetherTheGameRunsAsAReplay)
{
    for (uint8_t replay : {0, 1}) {
        fake_.game.sceneReplay = replay;
        // The 7 tells a written 0 from no write at all, and variable 1500 is high enough to keep
        // it through Start.
        fake_.game.valList[1500] = 7;
        Start("CHKSCEXEC 1500\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
        Frame();
        EXPECT_EQ(Var(1500), replay);
    }
}

TEST_F(InterpreterTest, SubtitleKeepsWhatFitsItsFieldInWholeCharacters)
{
    struct Case {
        std::string text;  // UTF-8
        std::string kept;  // UTF-8
    };
    // Each of these characters takes 3 bytes in UTF-8 and 2 in Shift-JIS. The lengths in the rows
    // below count UTF-8 bytes, while the limit of the field applies to Shift-JIS.
    const std::string kana32 = [] {
        std::string s;
        for (int i = 0; i < 32; ++i) s += "あ";
        return s;
    }();
    // The field keeps 63 bytes of text. 31 kana fill 62 of them and leave one byte unused; with an
    // x in front they fill all 63. Both rows keep 31 kana, so a cut through the middle of a
    // character would show in either.
    const Case cases[] = {
        {"第一章", "第一章"},
        {std::string(63, 'x'), std::string(63, 'x')},
        {std::string(70, 'x'), std::string(63, 'x')},
        // 32 characters of two bytes: 31 fit in 63 bytes, the half of the 32nd does not.
        {kana32, kana32.substr(0, 31 * 3)},
        {"x" + kana32, "x" + kana32.substr(0, 31 * 3)},
    };
    for (const Case& c : cases) {
        // The field is filled with z first, so any byte that SUBTITLE leaves untouched can be
        // recognised.
        std::memset(fake_.game.subTitle, 'z', sizeof fake_.game.subTitle);
        Start("SUBTITLE \"" + c.text + "\"\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
        Frame();
        EXPECT_EQ(platform::SjisToUtf8Lossy(fake_.game.subTitle), c.kept);
        const size_t length = std::strlen(fake_.game.subTitle);
        // Everything from the end of the text to the end of the field must be 0, not just one
        // terminator.
        for (size_t i = length; i < sizeof fake_.game.subTitle; ++i) ASSERT_EQ(fake_.game.subTitle[i], 0) << i;
    }
}

TEST_F(InterpreterTest, GalleryFlagsMarkThePicturesAndScenesOfTheLists)
{
    Put("CGLIST", "SETUP 100, 0, 2, 0, \"CG01A\", \"CG01B\"\n");
    Put("SCENELIST", "SETUP 101, 0, 0, \"SCENE01\"\n");
    // The lists have to be read before the scenario runs, since the flags are set by looking a
    // name up in them.
    ASSERT_TRUE(fake_.game.ReadCGList(fake_.sources.GetFileJoin(DS_PXS)));
    ASSERT_TRUE(fake_.game.ReadSceneList(fake_.sources.GetFileJoin(DS_PXS)));
    Start(
        "SETCGFLAG \"cg01b\"\nSETSCENEFLAG \"SCENE01.txt\"\nSETCGFLAG \"NONE\"\n"
        "ATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
    Frame();
    EXPECT_EQ(fake_.game.cgFlag[0][0][0], 0);
    // CG01B is the second picture of its entry, hence the last index 1. It was found although the
    // command spells it in small letters, and its neighbour CG01A stays unmarked.
    EXPECT_EQ(fake_.game.cgFlag[0][0][1], 1);
    // The list names the scene SCENE01 and the command SCENE01.txt, so the extension doesn't stand
    // in the way of a match.
    EXPECT_EQ(fake_.game.sceneFlag[0][0], 1);
    // NONE is in neither list. A name that isn't found marks nothing and raises no box.
    EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
