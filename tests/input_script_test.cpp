// Input scripts: the text format, its errors, and a script played through the headless device
// into CInput frame by frame, the wheel travelling through the event loop as a window message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Input.h"
#include "frame/InputScript.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "support/ArchiveFixture.h"

namespace {

namespace key = platform::key;
using Event = CInputScript::Event;
using Kind = Event::Kind;

// The defaults let a case name only the fields its kind uses. Show prints all of them, so the
// parser must leave the unused ones at zero.
Event E(uint32_t frame, Kind kind, uint8_t code = 0, int x = 0, int y = 0, int distance = 0)
{
    Event e;
    e.frame = frame;
    e.kind = kind;
    e.key = code;
    e.x = x;
    e.y = y;
    e.distance = distance;
    return e;
}

// Turns the list into one string, so that a single comparison covers every field and the order,
// and a failure prints both lists. A key event for 'A' at frame 3 ends in ":65:0,0:0 ".
std::string Show(const std::vector<Event>& events)
{
    std::string s;
    for (const Event& e : events) {
        s += std::to_string(e.frame) + ":" + std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.key) +
             ":" + std::to_string(e.x) + "," + std::to_string(e.y) + ":" + std::to_string(e.distance) + " ";
    }
    return s;
}

TEST(InputScript, ParsesEveryChange)
{
    struct Case {
        const char* text;
        std::vector<Event> events;
    };
    // Events stay in the order written, not sorted by frame: a tap of two keys at frame 10 gives
    // frames 10, 11, 10, 11. Words and key names match in either case. Frame 4294967294 is the
    // last a line may name, since the release of a tap comes one frame later and must still fit 32
    // bits.
    const Case cases[] = {
        {"", {}},
        {"# only a comment\n\n   \t\n", {}},
        {"1 down RETURN", {E(1, Kind::KeyDown, key::Return)}},
        {"7 Up enter\r\n", {E(7, Kind::KeyUp, key::Return)}},
        {"3 down a z 0 9 f1 F12 0x41 0xff",
         {E(3, Kind::KeyDown, 'A'), E(3, Kind::KeyDown, 'Z'), E(3, Kind::KeyDown, '0'), E(3, Kind::KeyDown, '9'),
          E(3, Kind::KeyDown, key::F1), E(3, Kind::KeyDown, key::F12), E(3, Kind::KeyDown, 'A'),
          E(3, Kind::KeyDown, 0xFF)}},
        {"2 down shift rshift ctrl control rcontrol alt lalt ralt",
         {E(2, Kind::KeyDown, key::LShift), E(2, Kind::KeyDown, key::RShift), E(2, Kind::KeyDown, key::LControl),
          E(2, Kind::KeyDown, key::LControl), E(2, Kind::KeyDown, key::RControl), E(2, Kind::KeyDown, key::LMenu),
          E(2, Kind::KeyDown, key::LMenu), E(2, Kind::KeyDown, key::RMenu)}},
        {"4 up esc escape tab space up down left right prior pageup next pagedown lbutton rbutton",
         {E(4, Kind::KeyUp, key::Escape), E(4, Kind::KeyUp, key::Escape), E(4, Kind::KeyUp, key::Tab),
          E(4, Kind::KeyUp, key::Space), E(4, Kind::KeyUp, key::Up), E(4, Kind::KeyUp, key::Down),
          E(4, Kind::KeyUp, key::Left), E(4, Kind::KeyUp, key::Right), E(4, Kind::KeyUp, key::Prior),
          E(4, Kind::KeyUp, key::Prior), E(4, Kind::KeyUp, key::Next), E(4, Kind::KeyUp, key::Next),
          E(4, Kind::KeyUp, key::LButton), E(4, Kind::KeyUp, key::RButton)}},
        {"10 tap LBUTTON x  # a click and a key",
         {E(10, Kind::KeyDown, key::LButton), E(11, Kind::KeyUp, key::LButton), E(10, Kind::KeyDown, 'X'),
          E(11, Kind::KeyUp, 'X')}},
        {"\t5\tmouse\t-32768 32767\n6 MOUSE 0 -1\n8 leave\n9 wheel -120\n9 wheel 32767",
         {E(5, Kind::Pointer, 0, -32768, 32767), E(6, Kind::Pointer, 0, 0, -1), E(8, Kind::Leave),
          E(9, Kind::Wheel, 0, 0, 0, -120), E(9, Kind::Wheel, 0, 0, 0, 32767)}},
        {"4294967294 tap space", {E(4294967294u, Kind::KeyDown, key::Space), E(4294967295u, Kind::KeyUp, key::Space)}},
    };
    for (const Case& c : cases) {
        CInputScript script;
        ASSERT_TRUE(script.Parse(c.text)) << c.text << ": " << script.GetError();
        EXPECT_EQ(Show(script.GetEvents()), Show(c.events)) << c.text;
    }
}

TEST(InputScript, BadLinesAreReportedByNumberAndKeepNothing)
{
    struct Case {
        const char* text;
        const char* error;  // the start of GetError()
    };
    const Case cases[] = {
        {"down RETURN", "line 1: "},
        {"1 down RETURN\n0 down RETURN", "line 2: "},
        {"-1 down RETURN", "line 1: "},
        {"+1 down RETURN", "line 1: "},
        {"4294967295 down RETURN", "line 1: "},
        {"99999999999999 down RETURN", "line 1: "},
        {"1x down RETURN", "line 1: "},
        {"\n\n3", "line 3: "},
        {"1 press RETURN", "line 1: "},
        {"1 down", "line 1: "},
        {"1 down RETURN BOGUS", "line 1: "},
        {"1 down F0", "line 1: "},
        {"1 down F13", "line 1: "},
        {"1 down F01", "line 1: "},
        {"1 down 0x00", "line 1: "},
        {"1 down 0x100", "line 1: "},
        {"1 down 0xG1", "line 1: "},
        {"1 down 10", "line 1: "},
        {"1 mouse 10", "line 1: "},
        {"1 mouse 10 20 30", "line 1: "},
        {"1 mouse 32768 0", "line 1: "},
        {"1 mouse 0 -32769", "line 1: "},
        {"1 mouse a b", "line 1: "},
        {"1 leave now", "line 1: "},
        {"1 wheel", "line 1: "},
        {"1 wheel 0", "line 1: "},
        {"1 wheel 40000", "line 1: "},
        {"1 wheel 1 2", "line 1: "},
    };
    for (const Case& c : cases) {
        CInputScript script;
        // Loads one good event first, so that the empty list below proves a failed Parse also
        // drops what an earlier one left.
        ASSERT_TRUE(script.Parse("1 down A"));
        EXPECT_FALSE(script.Parse(c.text)) << c.text;
        // rfind from position 0 tests for a prefix only, which leaves the wording after the line
        // number free to change.
        EXPECT_EQ(script.GetError().rfind(c.error, 0), 0u) << c.text << " -> " << script.GetError();
        EXPECT_TRUE(script.GetEvents().empty()) << c.text;
    }
}

TEST(InputScript, ReadsAFile)
{
    archive_fixture::TempDir dir;
    const std::string path = dir.native() + "/play.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(path, "20 tap return\n"));
    CInputScript script;
    ASSERT_TRUE(script.Read(path)) << script.GetError();
    // The single tap is a press and a release, hence two events.
    EXPECT_EQ(script.GetEvents().size(), 2u);
    // The same object is used again after a success, and the error has to name the file that could
    // not be read.
    EXPECT_FALSE(script.Read(dir.native() + "/missing.txt"));
    EXPECT_NE(script.GetError().find("missing.txt"), std::string::npos);
}

class ScriptPlayTest : public ::testing::Test {
protected:
    // The scripted device and the driven clock exist only in the headless services; the casts in
    // Device() and in the tests rely on this install.
    void SetUp() override { platform::Install(platform::MakeHeadlessServices(true)); }
    void TearDown() override { platform::Uninstall(); }

    static platform::ScriptedInput& Device() { return static_cast<platform::ScriptedInput&>(*platform::Get().input); }

    // What the main window does between frames: wheel messages go to the input.
    static void Dispatch(CInput& input)
    {
        // Empties the whole queue, dropping every message but the wheel's.
        platform::Message m;
        while (platform::Get().events->Peek(m)) {
            if (m.id != platform::msg::MouseWheel) continue;
            // The low word of wParam carries the key flags and the high word the distance. The
            // distance must pass through int16_t to keep its sign: -240 travels as 0xFF10 and
            // would otherwise read as 65296.
            input.OnMouseWheel(static_cast<uint16_t>(m.wParam & 0xFFFF),
                               static_cast<int16_t>(static_cast<uint16_t>(m.wParam >> 16)),
                               platform::Point{platform::PointX(m.lParam), platform::PointY(m.lParam)});
        }
    }
};

TEST_F(ScriptPlayTest, FramesOfAScriptReachTheGame)
{
    CInputScript script;
    // The lines are out of frame order on purpose of coverage: frame 18 comes after 24 and 27, yet
    // each change must take effect at its own frame.
    ASSERT_TRUE(
        script.Parse("# set up during the dead time\n"
                     "5 down z\n"
                     "20 mouse 400 300\n"
                     "20 tap LBUTTON\n"
                     "25 down RETURN\n"
                     "27 up return\n"
                     "24 down space\n"
                     "24 up space\n"
                     "18 up z\n"
                     "30 wheel -240\n"
                     "31 leave\n"))
        << script.GetError();
    Device().Load(script.GetEvents());

    auto& clock = static_cast<platform::DrivenClock&>(*platform::Get().clock);
    // The clock is set before Initialize, because the 500 ms dead time counts from there.
    clock.Set(0);
    CInput input;
    ASSERT_TRUE(input.Initialize(platform::Get().window.get(), nullptr));

    // Frame k polls at 30k ms: frames 1..16 fall in the first 500 ms.
    for (uint32_t frame = 1; frame <= 32; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // Messages go out before the poll, as between two frames of the game. For the wheel to
        // show at frame 30, its message must already be waiting when this call runs, before frame
        // 30's own poll.
        Dispatch(input);
        clock.Set(30 * frame);
        input.Poll();
        // One poll must use up exactly one script frame, or all the frame numbers below would
        // drift.
        ASSERT_EQ(Device().FramesRead(), frame);
        // Frame 16 polls at 480 ms, still in the dead time; frame 17 at 510 ms is the first that
        // shows input.
        const bool live = frame >= 17;
        // Z goes down at frame 5, unseen, and up at 18. Only frame 17 shows it, and as a new
        // press, although the key was held long before.
        EXPECT_EQ(input.GetKey('Z').down, live && frame < 18);
        EXPECT_EQ(input.GetKey('Z').pressed, frame == 17);
        EXPECT_EQ(input.GetKey(key::LButton).pressed, frame == 20);
        EXPECT_EQ(input.GetKey(key::LButton).released, frame == 21);
        EXPECT_EQ(input.GetKey(key::Return).down, frame >= 25 && frame < 27);
        EXPECT_EQ(input.GetKey(key::Return).released, frame == 27);
        EXPECT_FALSE(input.GetKey(key::Space).down) << "down and up in one frame is no press";
        EXPECT_EQ(input.GetWheel().distance, frame == 30 ? -240 : 0);
        // The position outlasts the leave at frame 31: the last one, 400, 300, is still reported.
        if (frame >= 20) {
            EXPECT_EQ(input.GetMouseX(), 400);
            EXPECT_EQ(input.GetMouseY(), 300);
        }
        if (frame == 20) {
            EXPECT_EQ(input.GetInputMode(), INPUTMODE_MOUSE);
        }
        // Return is the only activity at frame 25, which is what turns the mode back from mouse to
        // keyboard.
        if (frame == 25) {
            EXPECT_EQ(input.GetInputMode(), INPUTMODE_KEYBOARD);
        }
    }
}

// The script never lets the button up. Leaving hides it from the game at frames 3 and 4, and the
// move at frame 5 brings it back.
TEST_F(ScriptPlayTest, LeavingTheWindowReleasesTheButtons)
{
    CInputScript script;
    ASSERT_TRUE(script.Parse("1 mouse 10 10\n1 down rbutton\n3 leave\n5 mouse 11 10\n"));
    Device().Load(script.GetEvents());
    auto& clock = static_cast<platform::DrivenClock&>(*platform::Get().clock);
    clock.Set(0);
    CInput input;
    ASSERT_TRUE(input.Initialize(platform::Get().window.get(), nullptr));
    const bool downAt[] = {true, true, false, false, true};
    for (int frame = 1; frame <= 5; ++frame) {
        // Even the first poll, at 1030 ms, is past the dead time, so frame 1 already shows the
        // button.
        clock.Set(1000 + 30 * frame);
        input.Poll();
        EXPECT_EQ(input.GetKey(key::RButton).down, downAt[frame - 1]) << "frame " << frame;
        EXPECT_EQ(input.GetMouseX(), frame < 5 ? 10 : 11);
    }
    // This reads the state left by the poll of frame 5: the button counts as newly pressed, not as
    // held all along.
    EXPECT_TRUE(input.GetKey(key::RButton).pressed) << "back over the window with the button held";
}

}  // namespace
