// CInput over the headless input device with a driven clock: key timelines (press, repeat,
// release), the dead time after start-up and activation, the wheel, the mouse buttons off the
// picture, swapped buttons, the input mode, key tables, and the SDL device's key mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Input.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"
#include "platform/sdl/sdl_input.h"

namespace {

namespace key = platform::key;

// What one key shows after a poll.
struct KeyView {
    bool down, pressed, repeat, pushed, released;
};

bool operator==(const KeyView& a, const KeyView& b)
{
    return a.down == b.down && a.pressed == b.pressed && a.repeat == b.repeat && a.pushed == b.pushed &&
           a.released == b.released;
}

std::ostream& operator<<(std::ostream& os, const KeyView& v)
{
    return os << "{down " << v.down << ", pressed " << v.pressed << ", repeat " << v.repeat << ", pushed " << v.pushed
              << ", released " << v.released << "}";
}

constexpr KeyView kUp{false, false, false, false, false};
constexpr KeyView kPress{true, true, true, true, false};    // the poll it went down
constexpr KeyView kHeld{true, false, false, false, false};  // held, no pulse
constexpr KeyView kPulse{true, false, true, false, false};  // held, a repeat pulse
constexpr KeyView kRelease{false, false, false, false, true};

// One poll of a timeline: at time t, with the key held or not, the key must show `expect`.
struct Step {
    uint32_t t;
    bool held;
    KeyView expect;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Install(platform::MakeHeadlessServices(true));
        Start(0);
    }
    void TearDown() override { platform::Uninstall(); }

    static platform::DrivenClock& Clock() { return static_cast<platform::DrivenClock&>(*platform::Get().clock); }
    static platform::ScriptedInput& Device() { return static_cast<platform::ScriptedInput&>(*platform::Get().input); }

    // A fresh input object, initialised at time t.
    void Start(uint32_t t)
    {
        Clock().Set(t);
        mInput = std::make_unique<CInput>();
        ASSERT_TRUE(mInput->Initialize(platform::Get().window.get(), nullptr));
    }

    void PollAt(uint32_t t)
    {
        Clock().Set(t);
        mInput->Poll();
    }

    KeyView View(uint8_t code) const
    {
        const CInput::KeyState& k = mInput->GetKey(code);
        return KeyView{k.down, k.pressed, k.repeat, k.pushed, k.released};
    }

    void RunTimeline(uint8_t code, const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            Device().SetKey(code, s.held);
            PollAt(s.t);
            EXPECT_EQ(View(code), s.expect) << "poll at " << s.t << " ms";
        }
    }

    std::unique_ptr<CInput> mInput;
};

TEST_F(InputTest, HeldKeyRepeatsAt500msThenEvery100msOnThePollsThatReachIt)
{
    // Polls every 30 ms from 1000: the pulses fall on the press, on the first poll at or after
    // 1500 (1510), and then on the first poll at least 100 ms after the previous pulse.
    std::vector<Step> steps;
    const std::vector<uint32_t> pulses = {1510, 1630, 1750, 1870};
    steps.push_back({1000, true, kPress});
    for (uint32_t t = 1030; t <= 1900; t += 30) {
        bool pulse = false;
        for (uint32_t p : pulses) pulse = pulse || p == t;
        steps.push_back({t, true, pulse ? kPulse : kHeld});
    }
    steps.push_back({1930, false, kRelease});
    steps.push_back({1960, false, kUp});
    RunTimeline(key::Return, steps);
}

TEST_F(InputTest, RepeatBoundariesAreInclusive)
{
    RunTimeline(key::Space, {
                                {1000, true, kPress},
                                {1499, true, kHeld},
                                {1500, true, kPulse},  // exactly 500 ms after the press
                                {1599, true, kHeld},
                                {1600, true, kPulse},  // exactly 100 ms after the pulse
                                {1601, true, kHeld},
                                {1750, true, kPulse},  // late polls pulse once, not to catch up
                                {1760, true, kHeld},
                                {1850, true, kPulse},
                                {1860, false, kRelease},
                                {1870, true, kPress},  // pressed again: a fresh 500 ms
                                {2369, true, kHeld},
                                {2370, true, kPulse},
                            });
}

TEST_F(InputTest, DeadTimeAfterStartAndActivation)
{
    // Held since before start-up: nothing for 500 ms, then a press.
    RunTimeline(key::Escape, {
                                 {0, true, kUp},
                                 {250, true, kUp},
                                 {499, true, kUp},
                                 {500, true, kPress},
                                 {530, true, kHeld},
                             });
    EXPECT_TRUE(mInput->GetPrevKey(key::Escape).down);

    // Inactive: cleared at every poll.
    mInput->SetActive(false);
    RunTimeline(key::Escape, {{600, true, kUp}, {700, true, kUp}});

    // The main window's activation: clear, active, the activation time.
    mInput->Clear();
    mInput->SetActive(true);
    mInput->SetActivateTime(1000);
    RunTimeline(key::Escape, {{1000, true, kUp}, {1499, true, kUp}, {1500, true, kPress}});

    // The click that activates the window never reaches the game.
    mInput->Clear();
    mInput->SetActivateTime(2000);
    Device().SetPointer(100, 100);
    RunTimeline(key::LButton, {{2000, true, kUp}, {2100, true, kUp}, {2200, false, kUp}, {2500, false, kUp}});
}

TEST_F(InputTest, DeadTimeAcrossTheClockWrap)
{
    Start(0xFFFFFF00u);
    RunTimeline(key::Return, {{0xFFFFFFFFu, true, kUp}, {0x000000F3u, true, kUp}, {0x000000F4u, true, kPress}});
}

TEST_F(InputTest, WheelShowsForExactlyOnePoll)
{
    PollAt(1000);
    mInput->OnMouseWheel(0x0008, -120, platform::Point{300, 200});
    EXPECT_EQ(mInput->GetWheel().distance, 0) << "not before the next poll";
    PollAt(1030);
    EXPECT_EQ(mInput->GetWheel().distance, -120);
    EXPECT_EQ(mInput->GetWheel().keys, 0x0008);
    EXPECT_EQ(mInput->GetWheel().x, 300);
    EXPECT_EQ(mInput->GetWheel().y, 200);
    EXPECT_TRUE(mInput->IsMouseActive());
    EXPECT_EQ(mInput->GetInputMode(), INPUTMODE_MOUSE);
    PollAt(1060);
    EXPECT_EQ(mInput->GetWheel().distance, 0);
    EXPECT_FALSE(mInput->IsMouseActive());

    // A turn during the dead time is dropped with the rest of the input.
    mInput->Clear();
    mInput->SetActivateTime(2000);
    mInput->OnMouseWheel(0, 240, platform::Point{});
    PollAt(2100);
    PollAt(2500);
    EXPECT_EQ(mInput->GetWheel().distance, 0);
}

TEST_F(InputTest, ButtonsAreUpWhileThePointerIsOffThePicture)
{
    Device().SetPointer(100, 100);
    RunTimeline(key::LButton, {{1000, true, kPress}, {1030, true, kHeld}});

    // Off the picture with the button still held: the game sees no button at all, and a press
    // again when the pointer comes back.
    Device().SetPointer(800, 100);
    RunTimeline(key::LButton, {{1060, true, kUp}, {1090, true, kUp}});
    EXPECT_EQ(mInput->GetMouseX(), 800);
    Device().SetPointer(799, 100);
    RunTimeline(key::LButton, {{1120, true, kPress}, {1150, false, kRelease}});

    struct Place {
        int x, y;
        bool inWindow;
        bool onPicture;
    };
    const Place places[] = {
        {0, 0, true, true},    {799, 599, true, true}, {-1, 0, true, false},     {0, -1, true, false},
        {800, 0, true, false}, {0, 600, true, false},  {400, 300, false, false},  // the system says the pointer is
                                                                                  // elsewhere
    };
    uint32_t t = 2000;
    for (const Place& p : places) {
        Device().SetPointer(p.x, p.y);
        if (!p.inWindow) Device().SetPointerOutside();
        Device().SetKey(key::LButton, true);
        Device().SetKey(key::RButton, true);
        PollAt(t += 30);
        PollAt(t += 30);
        EXPECT_EQ(mInput->GetKey(key::LButton).down, p.onPicture) << p.x << "," << p.y;
        EXPECT_EQ(mInput->GetKey(key::RButton).down, p.onPicture) << p.x << "," << p.y;
        EXPECT_EQ(mInput->GetMouseX(), p.x);
        EXPECT_EQ(mInput->GetMouseY(), p.y);
        Device().SetKey(key::LButton, false);
        Device().SetKey(key::RButton, false);
        PollAt(t += 30);
    }
}

TEST_F(InputTest, FullScreenPointerIsMappedThroughTheWindow)
{
    // A 1920x1080 desktop shows the picture 1440x1080 from x = 240.
    auto& window = static_cast<platform::HeadlessWindow&>(*platform::Get().window);
    ASSERT_TRUE(window.Create(platform::WindowDesc{}));
    ASSERT_TRUE(window.SetFullScreen(true));
    struct Case {
        int cx, cy;
        int px, py;
        bool button;
    };
    const Case cases[] = {
        {240, 0, 0, 0, true},         {1679, 1079, 799, 599, true},
        {960, 540, 400, 300, true},   {239, 540, -1, 300, false},  // the bar on the left
        {1680, 540, 800, 300, false},                              // the bar on the right
    };
    uint32_t t = 1000;
    for (const Case& c : cases) {
        Device().SetPointerClient(c.cx, c.cy);
        Device().SetKey(key::LButton, true);
        PollAt(t += 30);
        EXPECT_EQ(mInput->GetMouseX(), c.px) << c.cx << "," << c.cy;
        EXPECT_EQ(mInput->GetMouseY(), c.py) << c.cx << "," << c.cy;
        EXPECT_EQ(mInput->GetKey(key::LButton).down, c.button) << c.cx << "," << c.cy;
        Device().SetKey(key::LButton, false);
        PollAt(t += 30);
    }
    // Back in a window the same client position is the same picture position.
    ASSERT_TRUE(window.SetFullScreen(false));
    Device().SetPointerClient(240, 10);
    PollAt(t += 30);
    EXPECT_EQ(mInput->GetMouseX(), 240);
    EXPECT_EQ(mInput->GetMouseY(), 10);
}

TEST_F(InputTest, SwappedButtonsPutThePhysicalRightButtonOnTheLeft)
{
    Device().SetButtonsSwapped(true);
    Start(0);
    Device().SetPointer(10, 10);
    RunTimeline(key::RButton, {{1000, true, kUp}, {1030, true, kUp}, {1060, false, kUp}});
    Device().SetKey(key::RButton, true);
    PollAt(2000);
    EXPECT_EQ(View(key::LButton), kPress);
    EXPECT_EQ(View(key::RButton), kUp);
    Device().SetKey(key::RButton, false);
    PollAt(2030);
    EXPECT_EQ(View(key::LButton), kRelease);
}

TEST_F(InputTest, ShiftControlAndAltArePolledFromEitherKey)
{
    uint32_t t = 1000;
    struct Case {
        uint8_t held;
        uint8_t seen;
    };
    const Case cases[] = {
        {key::LShift, key::Shift},     {key::RShift, key::Shift}, {key::LControl, key::Control},
        {key::RControl, key::Control}, {key::LMenu, key::LMenu},  {key::RMenu, key::RMenu},
    };
    for (const Case& c : cases) {
        Device().SetKey(c.held, true);
        PollAt(t += 30);
        EXPECT_EQ(View(c.seen), kPress) << int(c.held);
        EXPECT_TRUE(mInput->IsKeyboardActive());
        Device().SetKey(c.held, false);
        PollAt(t += 30);
        EXPECT_EQ(View(c.seen), kRelease) << int(c.held);
    }
    // Keys the game does not look at stay cleared, the paired Alt code among them.
    for (uint8_t code : {uint8_t('A'), uint8_t(key::F1), uint8_t(key::Menu), uint8_t(key::LShift)}) {
        Device().SetKey(code, true);
        PollAt(t += 30);
        EXPECT_EQ(View(code), kUp) << int(code);
        Device().SetKey(code, false);
    }
    Device().SetKey('Z', true);
    PollAt(t += 30);
    EXPECT_EQ(View('Z'), kPress);
}

TEST_F(InputTest, InputModeFollowsOneKindOfActivityAlone)
{
    enum Act { None = 0, Keys = 1, Move = 2, Wheel = 4, Button = 8 };
    struct Case {
        int from;
        int act;
        int expect;
    };
    const Case cases[] = {
        {INPUTMODE_KEYBOARD, Move, INPUTMODE_MOUSE},
        {INPUTMODE_KEYBOARD, Wheel, INPUTMODE_MOUSE},
        {INPUTMODE_KEYBOARD, Button, INPUTMODE_MOUSE},
        {INPUTMODE_KEYBOARD, Keys, INPUTMODE_KEYBOARD},
        {INPUTMODE_KEYBOARD, Keys | Move, INPUTMODE_KEYBOARD},
        {INPUTMODE_KEYBOARD, None, INPUTMODE_KEYBOARD},
        {INPUTMODE_MOUSE, Keys, INPUTMODE_KEYBOARD},
        {INPUTMODE_MOUSE, Move, INPUTMODE_MOUSE},
        {INPUTMODE_MOUSE, Keys | Move, INPUTMODE_MOUSE},
        {INPUTMODE_MOUSE, Keys | Button, INPUTMODE_MOUSE},
        {INPUTMODE_MOUSE, None, INPUTMODE_MOUSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " act " << c.act);
        for (int k = 0; k < key::Count; ++k) Device().SetKey(static_cast<uint8_t>(k), false);
        Device().SetPointer(0, 0);
        Start(0);
        PollAt(1000);
        ASSERT_EQ(mInput->GetInputMode(), INPUTMODE_KEYBOARD);
        if (c.from == INPUTMODE_MOUSE) {
            Device().SetPointer(5, 5);
            PollAt(1030);
            ASSERT_EQ(mInput->GetInputMode(), INPUTMODE_MOUSE);
        }
        if (c.act & Keys) Device().SetKey(key::Down, true);
        if (c.act & Move) Device().SetPointer(6, 7);
        if (c.act & Wheel) mInput->OnMouseWheel(0, 120, platform::Point{});
        if (c.act & Button) Device().SetKey(key::LButton, true);
        PollAt(1060);
        EXPECT_EQ(mInput->IsKeyboardActive(), (c.act & Keys) != 0);
        EXPECT_EQ(mInput->IsMouseActive(), (c.act & (Move | Wheel | Button)) != 0);
        EXPECT_EQ(mInput->GetInputMode(), c.expect);
    }
}

TEST_F(InputTest, HeldButtonKeepsTheMouseActive)
{
    Device().SetPointer(50, 50);
    Device().SetKey(key::RButton, true);
    for (uint32_t t = 1000; t <= 1300; t += 30) {
        PollAt(t);
        EXPECT_TRUE(mInput->IsMouseActive()) << t;
    }
    Device().SetKey(key::RButton, false);
    PollAt(1330);
    EXPECT_TRUE(mInput->IsMouseActive()) << "the release is a change";
    PollAt(1360);
    EXPECT_FALSE(mInput->IsMouseActive());
}

TEST_F(InputTest, KeyTablesTestEachStateAndStopAtKeyZero)
{
    Device().SetKey(key::Return, true);
    PollAt(1000);
    Device().SetKey(key::Return, false);
    Device().SetKey(key::Escape, true);
    PollAt(1030);
    // Return was released in this poll, Escape pressed.
    struct Case {
        KeyTblEntry entry;
        bool expect;
    };
    const Case cases[] = {
        {{key::Escape, KEYTEST_PRESSED}, true},
        {{key::Escape, KEYTEST_DOWN}, true},
        {{key::Escape, KEYTEST_PUSHED}, true},
        {{key::Escape, KEYTEST_RELEASED}, false},
        {{key::Escape, KEYTEST_REPEAT}, true},
        {{key::Escape, 0}, false},
        {{key::Escape, 6}, false},
        {{key::Escape, -1}, false},
        {{key::Return, KEYTEST_RELEASED}, true},
        {{key::Return, KEYTEST_DOWN}, false},
        {{key::Return, KEYTEST_PRESSED}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mInput->CheckKey(c.entry), c.expect) << int(c.entry.key) << " test " << c.entry.test;
    }
    const KeyTblEntry hit[] = {{key::Space, KEYTEST_PRESSED}, {key::Return, KEYTEST_RELEASED}, {0, 0}};
    const KeyTblEntry miss[] = {{key::Space, KEYTEST_PRESSED}, {key::Return, KEYTEST_DOWN}, {0, 0}};
    const KeyTblEntry afterEnd[] = {
        {key::Space, KEYTEST_PRESSED}, {0, KEYTEST_PRESSED}, {key::Escape, KEYTEST_PRESSED}, {0, 0}};
    const KeyTblEntry empty[] = {{0, KEYTEST_DOWN}};
    EXPECT_TRUE(mInput->CheckKeyTbl(hit));
    EXPECT_FALSE(mInput->CheckKeyTbl(miss));
    EXPECT_FALSE(mInput->CheckKeyTbl(afterEnd));
    EXPECT_FALSE(mInput->CheckKeyTbl(empty));
}

// SDL scancodes are USB HID keyboard usage numbers.
TEST(SdlInputKeys, BothKeysOfEachPairAndBothEnterKeys)
{
    struct Case {
        int scancode;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {0x28, {key::Return}},                  // Return
        {0x58, {key::Return}},                  // keypad Enter
        {0xE0, {key::Control, key::LControl}},  // left Ctrl
        {0xE4, {key::Control, key::RControl}},  // right Ctrl
        {0xE1, {key::Shift, key::LShift}},      // left Shift
        {0xE5, {key::Shift, key::RShift}},      // right Shift
        {0xE2, {key::Menu, key::LMenu}},        // left Alt
        {0xE6, {key::Menu, key::RMenu}},        // right Alt
        {0x29, {key::Escape}},
        {0x2B, {key::Tab}},
        {0x2C, {key::Space}},
        {0x4B, {key::Prior}},
        {0x4E, {key::Next}},
        {0x4F, {key::Right}},
        {0x50, {key::Left}},
        {0x51, {key::Down}},
        {0x52, {key::Up}},
        {0x3A, {key::F1}},
        {0x45, {key::F12}},
        {0x1E, {'1'}},
        {0x27, {'0'}},
        {0x04, {'A'}},
        {0x1D, {'Z'}},
        {0x1B, {'X'}},
    };
    for (const Case& c : cases) {
        uint8_t state[512] = {};
        state[c.scancode] = 1;
        platform::InputState out;
        platform::KeysFromScancodes(state, 512, out);
        std::vector<uint8_t> seen;
        for (int k = 0; k < key::Count; ++k) {
            if (out.down[k]) seen.push_back(static_cast<uint8_t>(k));
        }
        std::vector<uint8_t> expect = c.codes;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(seen, expect) << "scancode " << c.scancode;
    }
    // A short state array is never read past its end.
    uint8_t shortState[0x29] = {};
    shortState[0x28] = 1;
    platform::InputState out;
    platform::KeysFromScancodes(shortState, 0x29, out);
    EXPECT_TRUE(out.down[key::Return]);
}

}  // namespace
