// The option screen over its opener, driven by scripted input: every control's handler (the
// ConfigData field it sets and what it asks of the players and the window), what opening shows,
// the full-screen key while the screen is open, Cancel's undo, OK's fixed fade, the test sounds,
// the OPTION setup file; in the running game, the display switch through the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "media/SEBuffer.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBOptionScreen.h"
#include "screens/DIBScrollCtrl.h"
#include "screens/OptionScreenSetup.h"
#include "screens/RootFlow.h"
#include "screens/SEBufferPlayer.h"
#include "screens/ScreenFactory.h"
#include "support/ControlFixture.h"
#include "support/MediaGame.h"
#include "support/OggFixture.h"
#include "support/ScreenRecorders.h"
#include "support/SoundRig.h"

namespace {

using ctrl_fixture::Held;
using Calls = std::vector<std::string>;

constexpr int kButtonW = 40, kButtonH = 20, kBarW = 100, kThumbW = 10;

// The default places of the 19 controls.
const int kPlaces[19][2] = {
    {54, 182},  {205, 182}, {54, 305},  {205, 305}, {54, 431},  {54, 528},  {535, 145},
    {609, 145}, {468, 187}, {535, 268}, {609, 268}, {683, 268}, {468, 308}, {535, 391},
    {609, 391}, {683, 391}, {468, 431}, {457, 512}, {637, 512},
};
bool IsSlider(int id) { return id == 4 || id == 5 || id == 8 || id == 12 || id == 16; }

// The background (transparent), the parts sheet (cells 1..45 buttons of 40 x 20, 46..50 slider
// bars of 100 x 20, 51..55 thumbs of 10 x 20) and the hit map of the controls at their places.
void PutOptionPictures(const GameInstall& install)
{
    ctrl_fixture::PutSheet(install, "OPTION_B", 8, 8, {SprtInfo{0, 0, 8, 8, 0, 0}}, [](int, int) { return 0u; });
    std::vector<SprtInfo> cells = {SprtInfo{0, 0, 1, 1, 0, 0}};
    for (int c = 1; c <= 45; ++c) cells.push_back(SprtInfo{static_cast<int16_t>((c - 1) * kButtonW), 0, 40, 20, 0, 0});
    for (int c = 46; c <= 50; ++c) cells.push_back(SprtInfo{static_cast<int16_t>((c - 46) * kBarW), 20, 100, 20, 0, 0});
    for (int c = 51; c <= 55; ++c)
        cells.push_back(SprtInfo{static_cast<int16_t>((c - 51) * kThumbW), 40, 10, 20, 0, 0});
    ctrl_fixture::PutSheet(install, "OPTION_P", 45 * kButtonW, 60, cells,
                           [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x + y); });
    ctrl_fixture::PutHitMapFile(install, "OPTION_C.BMP", [](int x, int y) -> uint8_t {
        for (int id = 0; id < 19; ++id) {
            const int w = IsSlider(id) ? kBarW : kButtonW;
            if (x >= kPlaces[id][0] && x < kPlaces[id][0] + w && y >= kPlaces[id][1] && y < kPlaces[id][1] + 20)
                return static_cast<uint8_t>(id);
        }
        return 255;
    });
}

using Below = ctrl_fixture::BelowScreen;

class OptionScreenTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ctrl_fixture::ControlTest::SetUp();
        PutOptionPictures(mInstall);
        ASSERT_TRUE(mFake.flow.Initialize());
    }
    void TearDown() override { mFake.flow.Release(); }

    ConfigData& Config() { return mFake.game.ConfigData; }

    // The opener, then the option screen over it; the recorders start empty afterwards.
    CDIBOptionScreen* Open()
    {
        mFake.flow.Release();
        EXPECT_TRUE(mFake.flow.Initialize());
        OverlapParam cut;
        cut.type = kOverlapBlt;
        cut.timed.duration = 1;
        auto below = std::make_unique<Below>(mServices);
        mBelow = below.get();
        EXPECT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(below), false));
        while (mFake.flow.IsChanging()) Step();
        std::unique_ptr<CDIBBaseScreen> screen = CDIBOptionScreen::Make(mServices, mBelow, ScreenParam{});
        EXPECT_NE(screen, nullptr);
        auto* option = static_cast<CDIBOptionScreen*>(screen.get());
        EXPECT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(screen), true));
        while (mFake.flow.IsChanging()) Step();
        EXPECT_EQ(mFake.flow.GetCurrentScreen(), option);
        mRec.music.calls.clear();
        mRec.effects.calls.clear();
        mRec.voice.calls.clear();
        mRec.display.sent.clear();
        TakeSounds();
        return option;
    }

    void Step(const Held& held = Held{})
    {
        Poll(held);
        mFake.flow.Move();
        mFake.flow.Draw(mFake.backBuffer.GetImage());
    }

    // A click on the control: a button in its middle, a slider at the end of its track (the
    // margins are 4 and 3, so the value becomes 255).
    void Click(int id)
    {
        Held h;
        h.x = kPlaces[id][0] + (IsSlider(id) ? kBarW - 3 : kButtonW / 2);
        h.y = kPlaces[id][1] + 10;
        Step(h);
        h.lbutton = true;
        Step(h);
        h.lbutton = false;
        Step(h);
        Step(h);
    }

    int Frames(const std::function<bool()>& busy)
    {
        int n = 0;
        while (busy() && n < 1000) {
            Step();
            ++n;
        }
        return n;
    }

    static bool Enabled(CDIBOptionScreen* s, int id) { return s->GetCtrl(id) && s->GetCtrl(id)->IsEnable(); }
    static int32_t Value(CDIBOptionScreen* s, int id)
    {
        return static_cast<CDIBScrollCtrl*>(s->GetCtrl(id))->GetScrollPos();
    }

    screen_recorders::Recorders mRec{mFake.services};
    Below* mBelow = nullptr;
};

// Every control: the option it sets, what the players and the window are asked, and the enabled
// states that show the choice afterwards.
TEST_F(OptionScreenTest, EachControlSetsItsOptionAndItsPlayer)
{
    struct Case {
        int id;
        std::function<void(ConfigData&)> before;
        std::function<void(const ConfigData&)> after;
        std::vector<int> sent;  // display messages
        Calls music, effects, voice;
        std::vector<std::pair<int, bool>> enabled;
    };
    const Case cases[] = {
        {0,
         [](ConfigData& c) { c.fullScreen = 1; },
         [](const ConfigData& c) { EXPECT_EQ(c.fullScreen, 0); },
         {0},
         {},
         {},
         {},
         {{0, false}, {1, true}}},
        {1,
         [](ConfigData& c) { c.fullScreen = 0; },
         [](const ConfigData& c) { EXPECT_EQ(c.fullScreen, 1); },
         {1},
         {},
         {},
         {},
         {{0, true}, {1, false}}},
        {2,
         [](ConfigData& c) { c.skipReadOnly = 0; },
         [](const ConfigData& c) { EXPECT_EQ(c.skipReadOnly, 1); },
         {},
         {},
         {},
         {},
         {{2, false}, {3, true}}},
        {3,
         [](ConfigData& c) { c.skipReadOnly = 1; },
         [](const ConfigData& c) { EXPECT_EQ(c.skipReadOnly, 0); },
         {},
         {},
         {},
         {},
         {{2, true}, {3, false}}},
        {4, [](ConfigData&) {}, [](const ConfigData& c) { EXPECT_EQ(c.textSpeed, 255); }, {}, {}, {}, {}, {}},
        {5, [](ConfigData&) {}, [](const ConfigData& c) { EXPECT_EQ(c.autoSpeed, 255); }, {}, {}, {}, {}, {}},
        {6,
         [](ConfigData& c) { c.bgmOn = 0; },
         [](const ConfigData& c) { EXPECT_EQ(c.bgmOn, 1); },
         {},
         {"mute 0"},
         {},
         {},
         {{6, false}, {7, true}, {8, true}}},
        {7,
         [](ConfigData& c) { c.bgmOn = 1; },
         [](const ConfigData& c) { EXPECT_EQ(c.bgmOn, 0); },
         {},
         {"mute 1"},
         {},
         {},
         {{6, true}, {7, false}, {8, false}}},
        {8,
         [](ConfigData&) {},
         [](const ConfigData& c) { EXPECT_EQ(c.bgmVolume, 255); },
         {},
         {"volume 255"},
         {},
         {},
         {}},
        {9,
         [](ConfigData& c) { c.seOn = 0; },
         [](const ConfigData& c) { EXPECT_EQ(c.seOn, 1); },
         {},
         {},
         {"mute 0"},
         {},
         {{9, false}, {10, true}, {11, true}, {12, true}}},
        {10,
         [](ConfigData& c) { c.seOn = 1; },
         [](const ConfigData& c) { EXPECT_EQ(c.seOn, 0); },
         {},
         {},
         {"mute 1"},
         {},
         {{9, true}, {10, false}, {11, false}, {12, false}}},
        {11, [](ConfigData&) {}, [](const ConfigData&) {}, {}, {}, {"play 0 #7"}, {}, {}},
        {12,
         [](ConfigData&) {},
         [](const ConfigData& c) { EXPECT_EQ(c.seVolume, 255); },
         {},
         {},
         {"volume 255"},
         {},
         {}},
        {13,
         [](ConfigData& c) { c.voiceOn = 0; },
         [](const ConfigData& c) { EXPECT_EQ(c.voiceOn, 1); },
         {},
         {},
         {},
         {"mute 0"},
         {{13, false}, {14, true}, {15, true}, {16, true}}},
        {14,
         [](ConfigData& c) { c.voiceOn = 1; },
         [](const ConfigData& c) { EXPECT_EQ(c.voiceOn, 0); },
         {},
         {},
         {},
         {"mute 1"},
         {{13, true}, {14, false}, {15, false}, {16, false}}},
        {15, [](ConfigData&) {}, [](const ConfigData&) {}, {}, {}, {}, {"read TEST.OGG", "play 0"}, {}},
        {16,
         [](ConfigData&) {},
         [](const ConfigData& c) { EXPECT_EQ(c.voiceVolume, 255); },
         {},
         {},
         {},
         {"volume 255"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id);
        Config() = ConfigDataDefaults();
        c.before(Config());
        mRec.display.full = Config().fullScreen != 0;
        CDIBOptionScreen* screen = Open();
        const ConfigData opened = Config();
        Click(c.id);
        c.after(Config());
        EXPECT_EQ(mRec.display.sent, c.sent);
        EXPECT_EQ(mRec.music.calls, c.music);
        EXPECT_EQ(mRec.effects.calls, c.effects);
        EXPECT_EQ(mRec.voice.calls, c.voice);
        for (const auto& [id, on] : c.enabled) EXPECT_EQ(Enabled(screen, id), on) << "control " << id;
        EXPECT_EQ(screen->GetBackup().textSpeed, opened.textSpeed);
        EXPECT_FALSE(mFake.flow.IsChanging()) << "the screen stays";
    }
}

// OK keeps the options and returns after 300 ms whatever key 210 says; Cancel (its button, with
// the cancel sound) returns after key 210's fade.
TEST_F(OptionScreenTest, OkAndCancelReturnWithTheirFades)
{
    mFake.setups.option.cancelFadeMs = 1500;
    Config() = ConfigDataDefaults();
    Open();
    Click(CDIBOptionScreen::kAllSkipId);
    Click(CDIBOptionScreen::kOKId);
    int frames = Frames([this] { return mFake.flow.IsChanging(); });
    EXPECT_GE(frames, 300 / 30);
    EXPECT_LE(frames, 300 / 30 + 2);
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);
    EXPECT_EQ(Config().skipReadOnly, 0) << "OK keeps the change";

    Open();
    Click(CDIBOptionScreen::kKidokuSkipId);
    Click(CDIBOptionScreen::kCancelId);
    EXPECT_EQ(TakeSounds().back(), 0) << "Cancel asks for the cancel sound";
    frames = Frames([this] { return mFake.flow.IsChanging(); });
    EXPECT_GE(frames, 1500 / 30);
    EXPECT_LE(frames, 1500 / 30 + 2);
    EXPECT_EQ(Config().skipReadOnly, 0) << "Cancel undoes the change";
}

// Opening shows the options: the pair buttons by the choice, the sliders at their values.
TEST_F(OptionScreenTest, OpeningShowsTheOptions)
{
    ConfigData c = ConfigDataDefaults();
    c.fullScreen = 1;
    c.skipReadOnly = 0;
    c.textSpeed = 10;
    c.autoSpeed = 20;
    c.bgmOn = 0;
    c.seOn = 1;
    c.voiceOn = 0;
    c.bgmVolume = 30;
    c.seVolume = 40;
    c.voiceVolume = 50;
    Config() = c;
    mRec.display.full = true;
    CDIBOptionScreen* s = Open();
    const std::pair<int, bool> shown[] = {
        {0, true},  {1, false}, {2, true},  {3, false}, {6, true},   {7, false},  {8, false},  {9, false},
        {10, true}, {11, true}, {12, true}, {13, true}, {14, false}, {15, false}, {16, false},
    };
    for (const auto& [id, on] : shown) EXPECT_EQ(Enabled(s, id), on) << "control " << id;
    EXPECT_EQ(Value(s, 4), 10);
    EXPECT_EQ(Value(s, 5), 20);
    EXPECT_EQ(Value(s, 8), 30);
    EXPECT_EQ(Value(s, 12), 40);
    EXPECT_EQ(Value(s, 16), 50);
    EXPECT_EQ(s->GetEffectTestHandle(), 7);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(mRec.music.calls.empty()) << "opening changes no player";
    EXPECT_TRUE(mRec.display.sent.empty());
}

// The full-screen key switches the window while the screen is open and sets the option itself
// (the main window does both): the buttons follow in the next frame, and no message is sent.
TEST_F(OptionScreenTest, TheFullScreenKeyFlipsTheButtonsWithoutAMessage)
{
    Config() = ConfigDataDefaults();
    CDIBOptionScreen* s = Open();
    EXPECT_FALSE(Enabled(s, 0));
    mRec.display.full = true;
    Config().fullScreen = 1;
    Step();
    EXPECT_TRUE(Enabled(s, 0));
    EXPECT_FALSE(Enabled(s, 1));
    EXPECT_TRUE(mRec.display.sent.empty());
}

// Cancel by Escape after many changes: the window goes back with one message, every player gets
// its old mute and volume, and every option is as it was, the text speed too.
TEST_F(OptionScreenTest, CancelUndoesEveryOption)
{
    Config() = ConfigDataDefaults();
    const ConfigData opened = Config();
    Open();
    for (int id : {1, 3, 4, 5, 8, 12, 16, 7, 10, 14}) Click(id);
    EXPECT_EQ(Config().fullScreen, 1);
    EXPECT_EQ(Config().textSpeed, 255);
    mRec.music.calls.clear();
    mRec.effects.calls.clear();
    mRec.voice.calls.clear();
    TakeSounds();
    GameInstall::Input().SetKey(platform::key::Escape, true);
    Step();
    GameInstall::Input().SetKey(platform::key::Escape, false);
    EXPECT_EQ(TakeSounds(), std::vector<int>{0});
    EXPECT_EQ(mRec.display.sent, (std::vector<int>{1, 0}));
    EXPECT_EQ(mRec.music.calls, (Calls{"mute 0", "volume 128"}));
    EXPECT_EQ(mRec.effects.calls, (Calls{"mute 0", "volume 128"}));
    EXPECT_EQ(mRec.voice.calls, (Calls{"mute 0", "volume 128"}));
    uint8_t now[kConfigDataSize], then[kConfigDataSize];
    StoreConfigData(Config(), now);
    StoreConfigData(opened, then);
    EXPECT_EQ(std::memcmp(now, then, kConfigDataSize), 0);
    EXPECT_TRUE(mFake.flow.IsChanging()) << "the return has begun";
}

// The effect test sound is read when the screen opens and freed when it goes; when it cannot be
// read the test button plays nothing.
TEST_F(OptionScreenTest, TheEffectTestSoundLivesWithTheScreen)
{
    Config() = ConfigDataDefaults();
    {
        std::unique_ptr<CDIBBaseScreen> s = CDIBOptionScreen::Make(mServices, nullptr, ScreenParam{});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(mRec.effects.calls, Calls{"read TEST.OGG"});
    }
    EXPECT_EQ(mRec.effects.calls, (Calls{"read TEST.OGG", "free #7"}));

    mRec.effects.nextId = 0;
    Open();
    Click(CDIBOptionScreen::kSETestId);
    EXPECT_TRUE(mRec.effects.calls.empty());
    const std::vector<int> sounds = TakeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1), 0) << "the test buttons make no decide sound";
}

// Through the game's effect player on the null device: the effect test button sounds the test
// sound of the SE source; nothing sounds before it.
TEST_F(OptionScreenTest, TheEffectTestSoundsThroughTheEffectPlayer)
{
    SoundRig rig;
    CSEBuffer effects;
    ASSERT_TRUE(effects.Initialize(&rig.dsound, &rig.se));
    rig.Put("SE", "TEST.OGG", MakeOggSound(22050, 1, 8000).file);
    CSEBufferPlayer player(effects);
    mServices.effects = &player;
    Config() = ConfigDataDefaults();
    Open();
    const auto loud = [&rig](size_t from) {
        const std::vector<int16_t> mix = rig.Mixed();
        int peak = 0;
        for (size_t i = 2 * from; i < mix.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
        return peak;
    };
    const auto play = [&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 30) {
            rig.Pump(30);
            effects.Move(30);
        }
    };
    const size_t before = rig.FramesMixed();
    play(120);
    EXPECT_EQ(loud(before), 0);
    Click(CDIBOptionScreen::kSETestId);
    const size_t start = rig.FramesMixed();
    play(150);
    EXPECT_GT(loud(start), 1000);
    // The screen frees its slot while the player still lives.
    mFake.flow.Release();
    mServices.effects = &mRec.effects;
}

// Keys of OPTION: the test sounds, a button's five cells and a slider's ten, the slider settings
// (any orientation but 0 is 1), key 210, and jump rows in any order.
TEST_F(OptionScreenTest, TheSetupFileSetsItsKeys)
{
    mInstall.WriteScenario("OPTION",
                           "SETUP 2, 148, 1, 5, 6, 7, 8, 9\n"
                           "SETUP 2, 3, \"BEEP.OGG\"\n"
                           "SETUP 2, 130, 0, -1, 2, -1, 1, 1\n"
                           "SETUP 2, 108, 1, 2, 3, 4, 5\n"
                           "SETUP 2, 94, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69\n"
                           "SETUP 2, 172, 7, 10, 11\n"
                           "SETUP 2, 210, 900\n"
                           "SETUP 2, 68, 600, 550\n"
                           "END\n");
    OptionScreenSetup& s = mFake.setups.option;
    CDIBOptionScreen::SetupStatic(s, mFake.sources.GetFileJoin(DS_PXS));
    EXPECT_STREQ(s.effectTest, "BEEP.OGG");
    EXPECT_STREQ(s.voiceTest, "TEST.OGG");
    EXPECT_EQ(s.control[18].cells[0], 1);
    EXPECT_EQ(s.control[18].cells[4], 5);
    EXPECT_EQ(s.control[4].cells[0], 60);
    EXPECT_EQ(s.control[4].cells[9], 69);
    EXPECT_EQ(s.control[5].cells[9], 55) << "slider 5 keeps its default";
    EXPECT_EQ(s.slider[2].orientation, 1);
    EXPECT_EQ(s.slider[2].startMargin, 10);
    EXPECT_EQ(s.slider[2].endMargin, 11);
    EXPECT_EQ(s.slider[0].startMargin, 4);
    EXPECT_EQ(s.cancelFadeMs, 900);
    EXPECT_EQ(s.control[18].x, 600);
    EXPECT_EQ(s.control[18].y, 550);
    const int32_t row0[5] = {-1, 2, -1, 1, 1}, row1[5] = {5, 6, 7, 8, 9};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(s.control[0].jump[0][d], row0[d]);
        EXPECT_EQ(s.control[18].jump[1][d], row1[d]);
        EXPECT_EQ(s.control[18].jump[0][d], -1);
    }

    const OptionScreenSetup d;
    EXPECT_STREQ(d.background, "OPTION_B");
    EXPECT_STREQ(d.hitMap, "OPTION_C.BMP");
    EXPECT_EQ(d.control[6].cells[0], 31);
    EXPECT_EQ(d.control[7].cells[0], 36);
    EXPECT_EQ(d.control[11].cells[0], 41);
    EXPECT_EQ(d.control[15].cells[4], 45);
    EXPECT_EQ(d.control[17].cells[0], 21);
    EXPECT_EQ(d.control[16].cells[9], 55);
    EXPECT_EQ(d.cancelFadeMs, 500);
}

// Without the parts sheet no control can be made: the screen fails with the box of MakeControl.
TEST_F(OptionScreenTest, MissingPicturesFailTheScreen)
{
    std::strcpy(mFake.setups.option.parts, "NOSUCH");
    CDIBOptionScreen s(mServices, nullptr);
    EXPECT_FALSE(s.Initialize(0));
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_NE(boxes.back().find("OBJECT:CDIBOptionScreen\nNAME:MakeControl()"), std::string::npos) << boxes.back();
}

// In the running game: the option screen over the title; its full-screen button switches the main
// window through its display-mode message, and the window button switches it back.
class OptionScreenInTheGame : public ctrl_fixture::InGameTest {
protected:
    void Prepare() override { PutOptionPictures(mInstall); }
};

TEST_F(OptionScreenInTheGame, TheDisplayButtonsSwitchTheMainWindow)
{
    CMainWindow* w = GetMainWindow();
    ScreenServices& services = w->GetScreenServices();
    CRootFlow* flow = services.flow;
    auto frame = [w] {
        const uint32_t before = w->GetFramesRun();
        GameInstall::Clock().Advance(30);
        while (w->GetFramesRun() == before) w->OnIdle();
    };
    for (int i = 0; i < 10 && (flow->IsChanging() || !flow->HasCurrentScreen()); ++i) frame();
    std::unique_ptr<CDIBBaseScreen> option = services.factory->Create(ScreenKind::Option, services,
                                                                      flow->GetCurrentScreen(), ScreenParam{});
    ASSERT_NE(option, nullptr);
    CDIBBaseScreen* raw = option.get();
    OverlapParam cut;
    cut.type = kOverlapBlt;
    cut.timed.duration = 1;
    ASSERT_TRUE(flow->ChangeScreen(&cut, nullptr, nullptr, std::move(option), true));
    for (int i = 0; i < 10 && flow->GetCurrentScreen() != raw; ++i) frame();
    ASSERT_EQ(flow->GetCurrentScreen(), raw);
    ASSERT_FALSE(w->IsFullScreen());

    const auto click = [&](int id) {
        const int x = kPlaces[id][0] + kButtonW / 2, y = kPlaces[id][1] + 10;
        GameInstall::Input().SetPointer(x, y);
        frame();
        GameInstall::Input().SetKey(platform::key::LButton, true);
        frame();
        GameInstall::Input().SetKey(platform::key::LButton, false);
        frame();
        frame();
    };
    click(CDIBOptionScreen::kFullModeId);
    EXPECT_TRUE(w->IsFullScreen());
    EXPECT_EQ(services.game->ConfigData.fullScreen, 1);
    click(CDIBOptionScreen::kWndModeId);
    EXPECT_FALSE(w->IsFullScreen());
    EXPECT_EQ(services.game->ConfigData.fullScreen, 0);
}

// In the running game with its sound dumped: the test buttons sound the test sounds of the SE and
// VOICE sources through the game's own players, and nothing sounds before them.
class OptionScreenSoundsInTheGame : public media_game::MediaGameTest {
protected:
    void Prepare() override
    {
        PutOptionPictures(mInstall);
        mInstall.WriteFile("SE/TEST.OGG", MakeOggSound(22050, 1, 4410).file);
        mInstall.WriteFile("VOICE/TEST.OGG", MakeOggSound(44100, 2, 8820).file);
    }
    static void Click(int id)
    {
        GameInstall::Input().SetPointer(kPlaces[id][0] + kButtonW / 2, kPlaces[id][1] + 10);
        Frames(1);
        GameInstall::Input().SetKey(platform::key::LButton, true);
        Frames(1);
        GameInstall::Input().SetKey(platform::key::LButton, false);
        Frames(2);
    }
};

TEST_F(OptionScreenSoundsInTheGame, TheTestButtonsSoundThroughTheGamesPlayers)
{
    ScreenServices& services = GetMainWindow()->GetScreenServices();
    CRootFlow* flow = services.flow;
    for (int i = 0; i < 10 && (flow->IsChanging() || !flow->HasCurrentScreen()); ++i) Frames(1);
    std::unique_ptr<CDIBBaseScreen> option = services.factory->Create(ScreenKind::Option, services,
                                                                      flow->GetCurrentScreen(), ScreenParam{});
    ASSERT_NE(option, nullptr);
    CDIBBaseScreen* raw = option.get();
    OverlapParam cut;
    cut.type = kOverlapBlt;
    cut.timed.duration = 1;
    ASSERT_TRUE(flow->ChangeScreen(&cut, nullptr, nullptr, std::move(option), true));
    for (int i = 0; i < 10 && flow->GetCurrentScreen() != raw; ++i) Frames(1);
    ASSERT_EQ(flow->GetCurrentScreen(), raw);
    Frames(5);
    const uint64_t quiet = FramesMixed();
    Click(CDIBOptionScreen::kSETestId);
    const uint64_t effect = FramesMixed();
    Frames(20);
    Click(CDIBOptionScreen::kVoiceTestId);
    const uint64_t voice = FramesMixed();
    Frames(20);
    const wav_file::Sound dump = EndAndReadDump();
    const auto peak = [&dump](uint64_t from, uint64_t to) {
        int p = 0;
        for (uint64_t i = 2 * from; i < 2 * to && i < dump.samples.size(); ++i)
            p = std::max(p, std::abs(static_cast<int>(dump.samples[i])));
        return p;
    };
    EXPECT_EQ(peak(0, quiet), 0);
    EXPECT_GT(peak(effect - 2000, effect + 4000), 1000) << "the effect test";
    EXPECT_GT(peak(voice, voice + 8000), 1000) << "the voice test";
}

}  // namespace
