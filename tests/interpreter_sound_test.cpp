// The sound commands against recording players: what each asks of the music, voice and effect
// players, the name lists and effect slots they keep in the game state, the read errors, the
// range checks of list indices and slots, their waits and what the skip test does to them.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "support/InterpreterFixture.h"
#include "support/ScreenRecorders.h"

namespace {

using interp_fixture::InterpreterTest;
namespace key = platform::key;
using Calls = std::vector<std::string>;

// After the commands under test: variable 1999 says they have finished; then the scenario waits.
constexpr char kTail[] = "\nMOV 1999, 1\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n";

// Shared base of the suites here: it joins the interpreter fixture, which runs the script frame by
// frame, to recorders that log each request as text. A test starts a scenario, steps frames, then
// compares those logs and the script variables 1998 and 1999.
class SoundCommandTest : public InterpreterTest {
protected:
    // Starts the scenario; what the start asks of the music player (its voice flag cleared) is
    // not kept.
    void StartSound(const std::string& text)
    {
        // The start must come before the clear: its own request to the music player would
        // otherwise head the log and break the exact comparisons. The voice and effect logs are
        // not cleared here.
        Start(text);
        mRec.music.calls.clear();
    }
    // Built from the services of the base fixture, which exists before this member does. The
    // recorders are therefore in place before a test body calls StartSound, and their flags can be
    // set beforehand.
    screen_recorders::Recorders mRec{mFake.services};
};

// One row: a script and everything it may ask for. The defaults let a row name only what it
// expects, but a log left out is still compared and must be empty.
struct CallCase {
    const char* what;
    const char* script;
    // Runs before the scenario starts, for example to make a player's reads fail. Left empty when
    // the recorder's default answers will do.
    std::function<void(screen_recorders::Recorders&)> prepare = {};
    // Whole logs in call order, so an extra, missing or swapped request fails the row.
    Calls music = {}, voice = {}, effects = {};
    // The message boxes expected, in full text; a row without any also checks that its script
    // raises no error.
    std::vector<std::string> boxes = {};
};

// GoogleTest finds this through the parameter's namespace and prints the row's description when a
// test fails, instead of the raw bytes of the struct.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.what; }

class SoundCallsTest : public SoundCommandTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(SoundCallsTest, AskThePlayersWhatTheScriptSays)
{
    const CallCase& c = GetParam();
    // Has to precede the start so that the first frame already meets the prepared player. Calling
    // an empty std::function would throw, hence the check.
    if (c.prepare) c.prepare(mRec);
    // kTail begins with a line break, so the scripts in the table need none at their end.
    StartSound(std::string(c.script) + kTail);
    // Stops the test if the marker is not reached in 20 frames; the logs of a half-run script
    // would only give misleading differences below. Rows with a read error must get here too: such
    // an error does not stop the script.
    ASSERT_GT(FramesUntil(1999, 1, 20), 0) << "the commands finished";
    EXPECT_EQ(TakeBoxes(), c.boxes);
    EXPECT_EQ(mRec.music.calls, c.music);
    EXPECT_EQ(mRec.voice.calls, c.voice);
    EXPECT_EQ(mRec.effects.calls, c.effects);
}

// The common part of the read error texts. As a std::string it lets the rows join the literals
// around it with +, giving for example 【SEREAD】, this text, then the name and the closing bracket.
const std::string kReadError = "読み込みエラー(ファイル名：";

// In the logs the number after play or stop is the fade, and #7 is the id the effect recorder
// hands out. A voice number is padded to four digits behind its list entry: KA with 12 reads
// KA0012, B with 7 reads B0007. Test names use the row's index because GoogleTest accepts no
// spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Commands, SoundCallsTest,
    ::testing::Values(
        CallCase{"music by name, once, fade clipped at 0", "BGMPLAY \"M01\", 0, 0, -5", {}, {"read M01", "play 0"}},
        CallCase{"music by list index", "BGMLIST 3, \"M03\"\nBGMPLAY 3, 0, 1, 500", {}, {"read M03", "play 500 loop"}},
        CallCase{"music that cannot be read",
                 "BGMPLAY \"NONE\", 1, 1, 500",
                 [](auto& r) { r.music.readable = false; },
                 {"read NONE"},
                 {},
                 {},
                 {"【BGMPLAY】" + kReadError + "NONE)"}},
        CallCase{"music stopped with a fade", "BGMSTOP 0, 1000", {}, {"stop 1000"}},
        CallCase{
            "voice by name; the third parameter unused", "VOICEPLAY \"V01\", 0, 99", {}, {}, {"read V01", "play 0"}},
        CallCase{"voice by list entry and number",
                 "VOICELIST 2, \"KA\"\nVOICEPLAY 2, 12, 0",
                 {},
                 {},
                 {"read KA0012", "play 0"}},
        CallCase{
            "voice number form without a wait", "VOICELIST 0, \"B\"\nVOICEPLAY 0, 7", {}, {}, {"read B0007", "play 0"}},
        CallCase{"voice that cannot be read",
                 "VOICEPLAY \"NONE\", 1",
                 [](auto& r) { r.voice.readable = false; },
                 {},
                 {"read NONE"},
                 {},
                 {"【VOICEPLAY】" + kReadError + "NONE)"}},
        CallCase{"voice stopped", "VOICESTOP", {}, {}, {"stop 0"}},
        CallCase{"effect read into a slot and played looping",
                 "SEREAD 4, \"S1\"\nSEPLAY 4, 300, 0, 1",
                 {},
                 {},
                 {},
                 {"read S1", "play 300 loop #7"}},
        CallCase{"effect of a slot, once without the loop parameter",
                 "SEREAD 4, \"S1\"\nSEPLAY 4, 0, 0",
                 {},
                 {},
                 {},
                 {"read S1", "play 0 #7"}},
        CallCase{"a slot read again frees its effect first",
                 "SEREAD 4, \"S1\"\nSEREAD 4, \"S2\"",
                 {},
                 {},
                 {},
                 {"read S1", "free #7", "read S2"}},
        CallCase{"effect that cannot be read leaves the slot empty",
                 "SEREAD 4, \"NONE\"\nSEPLAY 4, 0, 0, 0",
                 [](auto& r) { r.effects.nextId = 0; },
                 {},
                 {},
                 {"read NONE"},
                 {"【SEREAD】" + kReadError + "NONE)"}},
        CallCase{"effect by name frees itself", "SEPLAY \"S\", 200, 0, 5", {}, {}, {}, {"auto S 200 #7"}},
        CallCase{"an empty slot plays nothing", "SEPLAY 5, 0, 0, 0\nSESTOP 5, 100, 0", {}, {}, {}, {}},
        CallCase{
            "effect stopped with a fade", "SEREAD 4, \"S1\"\nSESTOP 4, 250, 0", {}, {}, {}, {"read S1", "stop 250 #7"}},
        CallCase{"effect freed", "SEREAD 4, \"S1\"\nSEFREE 4\nSEFREE 4", {}, {}, {}, {"read S1", "free #7"}}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return "Case" + std::to_string(info.index); });

// Looks past the players at the stored state, using both ends of the index range: 255 for the
// music list and 0 for the voice list.
TEST_F(SoundCommandTest, ListsAndSlotsAreKeptInTheGameState)
{
    StartSound(std::string("BGMLIST 255, \"LAST\"\nVOICELIST 0, \"PRE\"\nSEREAD 9, \"S\"") + kTail);
    ASSERT_GT(FramesUntil(1999, 1, 20), 0);
    EXPECT_STREQ(mFake.game.bgmList[255], "LAST");
    EXPECT_STREQ(mFake.game.voiceList[0], "PRE");
    // The slot holds the id the player returned for the read, not the slot number 9; later
    // commands on the slot pass this id to the player.
    EXPECT_EQ(mFake.game.seHandle[9], 7);
}

// List indices and effect slots outside 0..255 are refused before any player is asked.
class SoundRangeTest : public SoundCommandTest, public ::testing::WithParamInterface<const char*> {};

// Unlike a read error, a bad index halts the script: the tail's MOV does not run, so variable 1999
// keeps its 0.
TEST_P(SoundRangeTest, IndicesOutsideTheTablesAreTheInvalidParameterError)
{
    const std::string line = GetParam();
    // The box is headed by the command's name, taken here as the text up to the first space:
    // BGMLIST 256, "A" gives BGMLIST.
    const std::string command = line.substr(0, line.find(' '));
    StartSound(line + kTail);
    // A fixed number of frames, since the finish marker is not expected. Three frames with a
    // single box also show that the error is not raised again in each frame.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"【" + command + "】パラメータが不正エラー(パラメータ：1番)"});
    EXPECT_EQ(Var(1999), 0);
    EXPECT_TRUE(mRec.music.calls.empty());
    EXPECT_TRUE(mRec.voice.calls.empty());
    EXPECT_TRUE(mRec.effects.calls.empty());
}

// The values are the nearest ones outside the tables, 256 above and -1 below. VOICEPLAY appears
// with three and with two parameters, so both number forms are checked.
INSTANTIATE_TEST_SUITE_P(Commands, SoundRangeTest,
                         ::testing::Values("BGMLIST 256, \"A\"", "BGMLIST -1, \"A\"", "BGMPLAY 256, 0, 0, 0",
                                           "VOICELIST 256, \"V\"", "VOICEPLAY -1, 1, 0", "VOICEPLAY 256, 1",
                                           "SEREAD 256, \"S\"", "SEFREE -1", "SEPLAY 256, 0, 0, 0", "SESTOP -1, 0, 0",
                                           "SEWAIT 256, 0"));

// A waiting command: started while the player reports what it waits for (hold), it holds, and the next command runs in
// the frame after the one that sees it end (release).
struct WaitCase {
    const char* what;
    const char* script;
    // Both are called without a check for empty, so every row must supply them. Hold sets up the
    // state that blocks the command; release changes just enough of it to end the wait.
    std::function<void(screen_recorders::Recorders&)> hold, release;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.what; }

class SoundWaitTest : public SoundCommandTest, public ::testing::WithParamInterface<WaitCase> {};

// Frame by frame: one starts the command, five must leave 1999 at 0, the one after the release
// notices the end, and the next runs the tail's MOV.
TEST_P(SoundWaitTest, HoldsUntilThePlayerEnds)
{
    const WaitCase& c = GetParam();
    // Variable 1998 marks the point just before the command under test. The SEREAD fills slot 4
    // with effect 7 for the effect rows and is harmless to the others.
    StartSound(std::string("MOV 1998, 1\nSEREAD 4, \"S1\"\n") + c.script + kTail);
    ASSERT_GT(FramesUntil(1998, 1, 5), 0);
    // Set before the frame that starts the command. Later, the command could find an idle player
    // at its first look and go on, and nothing would be tested.
    c.hold(mRec);
    Frame();  // the command starts
    for (int i = 0; i < 5; ++i) {
        Frame();
        ASSERT_EQ(Var(1999), 0) << "waiting in frame " << i;
    }
    c.release(mRec);
    Frame();
    // Pins the one-frame delay: the frame that sees the end finishes the waiting command but does
    // not yet run the following one.
    EXPECT_EQ(Var(1999), 0) << "the next command runs in the next frame";
    Frame();
    EXPECT_EQ(Var(1999), 1);
    EXPECT_TRUE(TakeBoxes().empty());
}

// The recorders report fadeMode 1 for a fade-in, 2 for a fade-out and 0 for none. Playing effects
// are listed by player id, so rows about slot 4 set the state of effect 7.
INSTANTIATE_TEST_SUITE_P(
    Commands, SoundWaitTest,
    ::testing::Values(WaitCase{"BGMPLAY waits for its fade-in", "BGMPLAY \"M\", 1, 1, 1000",
                               [](auto& r) {
                                   // This wait needs a playing track and a fade-in together. Here
                                   // the fade ends while the track plays on, as after a normal
                                   // fade-in.
                                   r.music.playing = true;
                                   r.music.fadeMode = 1;
                               },
                               [](auto& r) { r.music.fadeMode = 0; }},
                      WaitCase{"BGMPLAY: a track that stops during its fade-in ends the wait",
                               "BGMPLAY \"M\", 1, 0, 1000",
                               [](auto& r) {
                                   r.music.playing = true;
                                   // Stays at 1 through the release, so it is the stopped track
                                   // alone that ends the wait; a command that watched just the
                                   // fade would hang here.
                                   r.music.fadeMode = 1;
                               },
                               [](auto& r) { r.music.playing = false; }},
                      WaitCase{"BGMSTOP waits for the fade-out and the stop", "BGMSTOP 1, 1000",
                               [](auto& r) {
                                   r.music.playing = true;
                                   r.music.fadeMode = 2;
                               },
                               [](auto& r) { r.music.playing = false, r.music.fadeMode = 0; }},
                      WaitCase{"BGMWAIT 0 waits while the music fades in", "BGMWAIT 0",
                               [](auto& r) { r.music.fadeMode = 1; }, [](auto& r) { r.music.fadeMode = 0; }},
                      WaitCase{"BGMWAIT 1 waits while the music fades out", "BGMWAIT 1",
                               [](auto& r) { r.music.fadeMode = 2; }, [](auto& r) { r.music.fadeMode = 0; }},
                      WaitCase{"VOICEPLAY waits for the voice's end", "VOICEPLAY \"V\", 1",
                               [](auto& r) { r.voice.playing = true; }, [](auto& r) { r.voice.playing = false; }},
                      WaitCase{"VOICEWAIT", "VOICEWAIT", [](auto& r) { r.voice.playing = true; },
                               [](auto& r) { r.voice.playing = false; }},
                      WaitCase{"SEPLAY waits for the slot's fade-in", "SEPLAY 4, 500, 1, 0",
                               [](auto& r) {
                                   r.effects.playing.insert(7);
                                   r.effects.fadeMode[7] = 1;
                               },
                               [](auto& r) { r.effects.fadeMode[7] = 0; }},
                      WaitCase{"SEPLAY by name waits for that effect's fade-in", "SEPLAY \"S\", 500, 1",
                               [](auto& r) {
                                   // The effect started by name gets id 7 from the recorder as
                                   // well, the same as slot 4, although it occupies no slot.
                                   r.effects.playing.insert(7);
                                   r.effects.fadeMode[7] = 1;
                               },
                               [](auto& r) { r.effects.fadeMode[7] = 0; }},
                      WaitCase{"SESTOP waits while the effect plays", "SESTOP 4, 500, 1",
                               [](auto& r) { r.effects.playing.insert(7); },
                               [](auto& r) { r.effects.playing.erase(7); }},
                      WaitCase{"SEWAIT 0 while it fades in", "SEWAIT 4, 0",
                               [](auto& r) {
                                   r.effects.playing.insert(7);
                                   r.effects.fadeMode[7] = 1;
                               },
                               [](auto& r) { r.effects.fadeMode[7] = 0; }},
                      WaitCase{"SEWAIT 1 while it fades out", "SEWAIT 4, 1",
                               [](auto& r) {
                                   r.effects.playing.insert(7);
                                   // Left at 2 when the effect is erased from the playing set: an
                                   // effect that has ended releases the wait even if its last fade
                                   // mode is still reported.
                                   r.effects.fadeMode[7] = 2;
                               },
                               [](auto& r) { r.effects.playing.erase(7); }},
                      WaitCase{"SEWAIT 2 while it plays", "SEWAIT 4, 2", [](auto& r) { r.effects.playing.insert(7); },
                               [](auto& r) { r.effects.playing.erase(7); }}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return "Case" + std::to_string(info.index); });

// Commands that have nothing to wait for go on at once: the next command runs in the frame after
// their first (frames 1), or after the first look of their wait (frames 2).
struct NoWaitCase {
    const char* script;
    // Frames after the starting one until the next command has run; before each of them 1999 must
    // still be 0.
    int frames;
};

void PrintTo(const NoWaitCase& c, std::ostream* os) { *os << c.script; }

class SoundNoWaitTest : public SoundCommandTest, public ::testing::WithParamInterface<NoWaitCase> {};

// With frames 1 the marker is 0 after the starting frame and 1 after the following one. With
// frames 2 it takes one more, so a command that goes on too early fails as surely as one that goes
// on too late.
TEST_P(SoundNoWaitTest, GoOnAtOnce)
{
    const NoWaitCase& c = GetParam();
    // A playing effect in slot 4 that does not fade; slot 5 is empty; the music does not play.
    mRec.effects.playing.insert(7);
    StartSound(std::string("MOV 1998, 1\nSEREAD 4, \"S1\"\n") + c.script + kTail);
    ASSERT_GT(FramesUntil(1998, 1, 5), 0);
    Frame();  // the command starts
    for (int i = 0; i < c.frames; ++i) {
        EXPECT_EQ(Var(1999), 0) << c.script;
        Frame();
    }
    EXPECT_EQ(Var(1999), 1) << c.script;
}

// The wait commands test their condition in their first frame and need 1. The play and stop
// commands with a wait parameter act first and look in the next frame, so they need 2. SEWAIT 4, 2
// has no row because effect 7 is playing and would hold it.
INSTANTIATE_TEST_SUITE_P(Commands, SoundNoWaitTest,
                         ::testing::Values(NoWaitCase{"BGMWAIT 0", 1}, NoWaitCase{"BGMWAIT 1", 1},
                                           NoWaitCase{"VOICEWAIT", 1}, NoWaitCase{"SEWAIT 5, 0", 1},
                                           NoWaitCase{"SEWAIT 5, 1", 1}, NoWaitCase{"SEWAIT 5, 2", 1},
                                           NoWaitCase{"SEWAIT 4, 0", 1}, NoWaitCase{"SEWAIT 4, 1", 1},
                                           NoWaitCase{"SESTOP 5, 0, 1", 2}, NoWaitCase{"SEPLAY 5, 500, 1, 0", 2},
                                           NoWaitCase{"SEPLAY \"S\", 500, 1", 2},
                                           NoWaitCase{"BGMPLAY \"M\", 1, 0, 1000", 2}));

// The skip test (Ctrl held here; Enter and the left button are the interpreter's own tests) at the
// start of a command and during its wait.
struct SkipCase {
    const char* what;
    const char* script;
    // May be empty, as for VOICEPLAY, which is skipped before it reaches the player. The state it
    // sets stays put whatever the command asks, since the recorders log a stop or skip without
    // acting on it.
    std::function<void(screen_recorders::Recorders&)> hold;  // what the player reports meanwhile
    Calls music, voice, effects;
    // Compared after the third frame with Ctrl: true expects 1999 to be still 0, false expects it
    // to be 1.
    bool waits;  // still waiting in the frame after its start
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.what; }

class SoundSkipTest : public SoundCommandTest, public ::testing::WithParamInterface<SkipCase> {};

// Ctrl is held in the starting frame and in two more, which explains the counts in the table. A
// wait command asks three times; a play or stop that keeps its wait makes its own request once and
// then asks for two skips.
TEST_P(SoundSkipTest, ShortensTheWaits)
{
    const SkipCase& c = GetParam();
    StartSound(std::string("MOV 1998, 1\nSEREAD 4, \"S1\"\n") + c.script + kTail);
    ASSERT_GT(FramesUntil(1998, 1, 5), 0);
    // Removes the read of S1 made by the prelude, leaving what the command under test asks. The
    // music log was already emptied at the start.
    mRec.effects.calls.clear();
    if (c.hold) c.hold(mRec);
    Frame({key::Control});
    Frame({key::Control});
    Frame({key::Control});
    EXPECT_EQ(Var(1999), c.waits ? 0 : 1);
    EXPECT_EQ(mRec.music.calls, c.music);
    EXPECT_EQ(mRec.voice.calls, c.voice);
    EXPECT_EQ(mRec.effects.calls, c.effects);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SoundSkipTest,
    ::testing::Values(SkipCase{"BGMPLAY starts without its fade and does not wait",
                               "BGMPLAY \"M\", 1, 1, 1000",
                               [](auto& r) {
                                   // A playing track in its fade-in would hold BGMPLAY without
                                   // Ctrl. Finishing in spite of it shows that the wait itself is
                                   // dropped, not that there was nothing to wait for.
                                   r.music.playing = true;
                                   r.music.fadeMode = 1;
                               },
                               {"read M", "play 0 loop"},
                               {},
                               {},
                               false},
                      SkipCase{"BGMSTOP stops at once and does not wait",
                               "BGMSTOP 1, 1000",
                               [](auto& r) { r.music.playing = true; },
                               {"stop 0"},
                               {},
                               {},
                               false},
                      SkipCase{"BGMWAIT finishes the fade",
                               "BGMWAIT 0",
                               [](auto& r) { r.music.fadeMode = 1; },
                               {"skip", "skip", "skip"},
                               {},
                               {},
                               true},
                      SkipCase{"VOICEPLAY plays nothing", "VOICEPLAY \"V\", 1", {}, {}, {}, {}, false},
                      SkipCase{"VOICEWAIT stops the voice",
                               "VOICEWAIT",
                               [](auto& r) { r.voice.playing = true; },
                               {},
                               {"stop 0", "stop 0", "stop 0"},
                               {},
                               true},
                      SkipCase{"SEPLAY starts without its fade; the wait is kept",
                               "SEPLAY 4, 500, 1, 1",
                               [](auto& r) {
                                   // The same state as in the BGMPLAY row but the opposite result:
                                   // SEPLAY drops its fade of 500 to 0, yet still waits and asks
                                   // for a skip in each later frame.
                                   r.effects.playing.insert(7);
                                   r.effects.fadeMode[7] = 1;
                               },
                               {},
                               {},
                               {"play 0 loop #7", "skip #7", "skip #7"},
                               true},
                      SkipCase{"SESTOP stops at once and waits for the stop",
                               "SESTOP 4, 500, 1",
                               [](auto& r) { r.effects.playing.insert(7); },
                               {},
                               {},
                               {"stop 0 #7", "skip #7", "skip #7"},
                               true},
                      SkipCase{"SEWAIT 2 stops the effect",
                               "SEWAIT 4, 2",
                               [](auto& r) { r.effects.playing.insert(7); },
                               {},
                               {},
                               {"stop 0 #7", "stop 0 #7", "stop 0 #7"},
                               true},
                      SkipCase{"SEWAIT 1 finishes the fade",
                               "SEWAIT 4, 1",
                               [](auto& r) {
                                   // With a fade to wait for, the skip test asks the player to
                                   // finish that fade; SEWAIT 2, which waits for the sound itself,
                                   // asks for a stop with fade 0 instead.
                                   r.effects.playing.insert(7);
                                   r.effects.fadeMode[7] = 2;
                               },
                               {},
                               {},
                               {"skip #7", "skip #7", "skip #7"},
                               true}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(SoundCommandTest, TheEndOfTheScenarioClearsTheMusicsVoiceFlag)
{
    StartSound(std::string("MOV 1, 1") + kTail);
    mRec.music.calls.clear();
    // Destroying the screen ends the scenario. No frame is run in between, so the request comes
    // from the teardown itself, and no frame may be run afterwards.
    mScreen.reset();
    // Exactly one request is allowed: the flag is cleared, and the music is neither stopped nor
    // faded on the way out.
    EXPECT_EQ(mRec.music.calls, Calls{"voice 0"});
}

}  // namespace
