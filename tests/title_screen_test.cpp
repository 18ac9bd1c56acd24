// The title screen on the screen stack, frame by frame on a driven tick: the first run (the
// opening at once, the logos, the name zooming in, the menu), the skip keys and NoneEffect, the
// menu's time limit back to the opening, each button (stand-in screens record what they were made
// with), the support pages, the End question, a button whose screen cannot be made, the TITLE setup
// file, buttons without their cells, and what the title lets go when it is brought in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "platform/Encoding.h"
#include "platform/Services.h"
#include "platform/WebBrowser.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBMovieScreen.h"
#include "screens/DIBTitleScreen.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "screens/TitleScreenSetup.h"
#include "support/ControlFixture.h"
#include "support/FakeScreenServices.h"
#include "support/GameInstall.h"
#include "support/ScreenRecorders.h"
#include "support/TitleFixture.h"

namespace {

using ctrl_fixture::Held;
using title_fixture::ButtonPlace;

// What a stand-in maker was asked for.
struct Made {
    ScreenKind kind;
    ScreenParam param;
    CBaseGame* parent;
};
std::vector<Made> gMade;

// The screens the title opens, standing in for the game's: still, in a colour of their own.
class StandIn : public CDIBBaseScreen {
public:
    StandIn(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}
    void Move() override {}
    void Update() override {}
    void Draw(CDIBImage* target) override { target->FillFull(0xFF00FF00u); }
    void CopyImage(CDIBImage* target) override { target->FillFull(0xFF00FF00u); }
};

template <ScreenKind K>
std::unique_ptr<CDIBBaseScreen> MakeStandIn(ScreenServices& services, CBaseGame* parent, const ScreenParam& param)
{
    gMade.push_back(Made{K, param, parent});
    return std::make_unique<StandIn>(services, parent);
}

std::unique_ptr<CDIBBaseScreen> MakeNothing(ScreenServices&, CBaseGame*, const ScreenParam&) { return nullptr; }

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

uint32_t Pixel(const CDIBImage* image, int x, int y) { return image->GetPixels()[y * image->GetWidth() + x]; }

class TitleScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gMade.clear();
        title_fixture::PutTitle(mFake.install.native(), true);
        GameInstall::Clock().Advance(600);  // past the input's dead time
        ASSERT_TRUE(mFake.flow.Initialize());
        CScreenFactory& f = mFake.factory;
        f.Register(ScreenKind::Title, CDIBTitleScreen::Make);
        f.Register(ScreenKind::Movie, CDIBMovieScreen::Make);
        f.Register(ScreenKind::Scenario, MakeStandIn<ScreenKind::Scenario>);
        f.Register(ScreenKind::SaveLoad, MakeStandIn<ScreenKind::SaveLoad>);
        f.Register(ScreenKind::Option, MakeStandIn<ScreenKind::Option>);
        f.Register(ScreenKind::Extras, MakeStandIn<ScreenKind::Extras>);
        f.Register(ScreenKind::Confirmation, MakeStandIn<ScreenKind::Confirmation>);
    }
    void TearDown() override { mFake.flow.Release(); }

    // Reads the setup file and makes the title first, as start-up does; runs until it has come in.
    void Start(bool skipOpening)
    {
        CDIBTitleScreen::SetupStatic(mFake.setups.title, mFake.sources.GetFileJoin(DS_PXS));
        TitleScreenParam p;
        p.skipOpening = skipOpening ? 1 : 0;
        std::unique_ptr<CDIBBaseScreen> title = mFake.factory.Create(ScreenKind::Title, mServices, nullptr, p);
        ASSERT_NE(title, nullptr);
        mTitle = static_cast<CDIBTitleScreen*>(title.get());
        OverlapParam effect;
        mTitle->GetCallEffectParam(&effect);
        if (effect.type == 0) {
            effect.type = kOverlapBlt;
            effect.timed.duration = 1;
        }
        ASSERT_TRUE(mFake.flow.ChangeScreen(&effect, nullptr, nullptr, std::move(title), false));
        RunWhile([this] { return mFake.flow.IsChanging(); });
        ASSERT_EQ(mFake.flow.GetCurrentScreen(), mTitle);
    }

    // One frame of the game: input, the back buffer's new frame, the screen stack's move and draw.
    void Frame(const Held& held = Held{})
    {
        ctrl_fixture::Hold(held);
        GameInstall::Clock().Advance(30);
        mFake.input.Poll();
        mFake.backBuffer.NextFrame(mFake.clock.tick);
        mFake.flow.Move();
        mFake.backBuffer.BuildRgnData();
        mFake.flow.Draw(mFake.backBuffer.GetImage());
    }

    // Frames while busy holds (at most limit); how many ran.
    int RunWhile(const std::function<bool()>& busy, const Held& held = Held{}, int limit = 2000)
    {
        int n = 0;
        while (busy() && n < limit) {
            Frame(held);
            ++n;
        }
        EXPECT_LT(n, limit) << "the condition never ended";
        return n;
    }

    bool TitleIsCurrent() const { return mFake.flow.GetCurrentScreen() == mTitle && !mFake.flow.IsChanging(); }
    bool InMenu() const { return TitleIsCurrent() && mTitle->GetState() == CDIBTitleScreen::kMenu; }

    static Held At(int id, bool button = false)
    {
        Held h;
        h.x = ButtonPlace(id).x + 5;
        h.y = ButtonPlace(id).y + 5;
        h.lbutton = button;
        return h;
    }
    // Points at the button, presses and releases it; the title acts in the frame after the release.
    void Click(int id)
    {
        Frame(At(id));
        Frame(At(id, true));
        Frame(At(id));
        Frame(At(id));
    }

    fake_services::FakeScreenServices mFake;
    ScreenServices& mServices = mFake.services;
    screen_recorders::Recorders mRec{mFake.services};
    CDIBTitleScreen* mTitle = nullptr;
};

TEST_F(TitleScreenTest, FirstRunPlaysTheOpeningAtOnceThenTheLogosTheNameAndTheMenu)
{
    Start(false);
    EXPECT_FALSE(mTitle->IsShown()) << "nothing is drawn before the first opening";
    EXPECT_TRUE(mTitle->IsFirstRun());
    // The first frame starts the opening: the title music is made the player's track and stopped.
    Frame();
    EXPECT_EQ(mRec.music.calls, (std::vector<std::string>{"read M01", "play 0 loop", "stop 0"}));
    EXPECT_EQ(mTitle->GetState(), CDIBTitleScreen::kLogo);
    EXPECT_TRUE(mTitle->IsShown());
    EXPECT_FALSE(mTitle->IsFirstRun());
    // At start-up the change to the movie is 1 ms each way, so it comes in within a few frames.
    const int toMovie = RunWhile([this] { return mFake.flow.IsChanging(); });
    EXPECT_LE(toMovie, 6);
    auto* movie = dynamic_cast<CDIBMovieScreen*>(mFake.flow.GetCurrentScreen());
    ASSERT_NE(movie, nullptr);
    EXPECT_STREQ(movie->GetParam().file, "OP.MPG");
    EXPECT_EQ(movie->GetParam().imageMode, 0);
    EXPECT_EQ(movie->GetParam().skippable, 1);
    EXPECT_STREQ(movie->GetParam().nextMusic, "M01");
    EXPECT_EQ(movie->GetParent(), mTitle);
    ASSERT_EQ(mFake.flow.GetStackDepth(), 1);
    EXPECT_EQ(mFake.flow.GetStackedScreen(0), mTitle);

    // Without a video player the movie ends at once and returns to the title.
    RunWhile([this] { return !TitleIsCurrent(); });
    EXPECT_EQ(mTitle->GetState(), CDIBTitleScreen::kLogo);
    EXPECT_EQ(mTitle->GetBaseIndex(), 0);
    EXPECT_EQ(Pixel(mFake.backBuffer.GetImage(), 0, 0), title_fixture::kLogo1Colour);

    // The logos and the zoom: each step lasts its 1000 ms.
    std::vector<std::pair<int32_t, int>> steps;  // sub-state, frames spent in it
    while (mTitle->GetState() == CDIBTitleScreen::kLogo && steps.size() < 10) {
        const int32_t sub = mTitle->GetSubState();
        const int n = RunWhile(
            [&] { return mTitle->GetState() == CDIBTitleScreen::kLogo && mTitle->GetSubState() == sub; });
        steps.push_back({sub, n});
    }
    ASSERT_EQ(steps.size(), 5u);
    const int32_t order[] = {0, 1, 2, 10, 11};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(steps[i].first, order[i]) << i;
    EXPECT_EQ(steps[0].second, 1);
    EXPECT_EQ(steps[3].second, 1);
    for (size_t i : {1u, 2u, 4u}) {
        EXPECT_GE(steps[i].second, 1000 / 30) << "sub-state " << steps[i].first;
        EXPECT_LE(steps[i].second, 1000 / 30 + 3) << "sub-state " << steps[i].first;
    }
    EXPECT_EQ(mTitle->GetState(), CDIBTitleScreen::kMenu);
    EXPECT_TRUE(mTitle->IsNameVisible());
    EXPECT_EQ(mTitle->GetBaseIndex(), 2);

    // In the menu the name stands at (14, 9) at its own size, opaque.
    const DIBVERTEX& q = mTitle->GetNameQuad();
    EXPECT_EQ(q.pos[0].x, 14);
    EXPECT_EQ(q.pos[0].y, 9);
    EXPECT_EQ(q.pos[2].x, 14 + title_fixture::kNameW - 1);
    EXPECT_EQ(q.pos[2].y, 9 + title_fixture::kNameH - 1);
    EXPECT_EQ(q.color, 0xFFFFFFFFu);
}

// The zoom of the name, by elapsed time (key 50's defaults: at (14, 9), 100 by 100 larger at the
// start, 1000 ms; the name cell is 100 x 40): x = 14 - 50 + 50 t / 1000, width 100 + 100 - 100 t /
// 1000, alpha 255 t / 1000, each product rounded toward zero.
TEST_F(TitleScreenTest, TheNameZoomsInFromLargerAndTransparent)
{
    struct Case {
        int32_t elapsed;
        int x, y, w, h;
        uint32_t alpha;
    };
    const Case cases[] = {
        {30, -35, -40, 197, 137, 7},
        {300, -21, -26, 170, 110, 76},
        {990, 13, 8, 101, 41, 252},
        {1000, 14, 9, 100, 40, 255},
    };
    Start(false);
    RunWhile([this] { return !(mTitle->GetState() == CDIBTitleScreen::kLogo && mTitle->GetSubState() == 11); });
    for (const Case& c : cases) {
        RunWhile([&] { return mTitle->GetNameMotion().nowTime < c.elapsed; });
        ASSERT_EQ(mTitle->GetNameMotion().nowTime, c.elapsed);
        const DIBVERTEX& q = mTitle->GetNameQuad();
        EXPECT_EQ(q.pos[0].x, c.x) << c.elapsed;
        EXPECT_EQ(q.pos[0].y, c.y) << c.elapsed;
        EXPECT_EQ(q.pos[2].x - q.pos[0].x + 1, c.w) << c.elapsed;
        EXPECT_EQ(q.pos[2].y - q.pos[0].y + 1, c.h) << c.elapsed;
        EXPECT_EQ(q.color, c.alpha << 24 | 0xFFFFFFu) << c.elapsed;
    }
}

// Ctrl held, or NoneEffect, cuts each logo transition and the zoom short in the frame after it
// starts; neither leaves the full three seconds.
TEST_F(TitleScreenTest, SkipKeysAndNoneEffectCutTheLogosAndTheZoom)
{
    struct Case {
        bool ctrl;
        bool noneEffect;
        bool cut;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " NoneEffect " << c.noneEffect);
        gMade.clear();
        mFake.flow.Release();
        ASSERT_TRUE(mFake.flow.Initialize());
        mFake.options.noneEffect = false;
        Start(false);
        RunWhile([this] { return !TitleIsCurrent() || mTitle->GetState() != CDIBTitleScreen::kLogo; });
        mFake.options.noneEffect = c.noneEffect;
        GameInstall::Input().SetKey(platform::key::Control, c.ctrl);
        int longest = 0, total = 0;
        while (mTitle->GetState() == CDIBTitleScreen::kLogo && total < 500) {
            const int32_t sub = mTitle->GetSubState();
            int n = 0;
            while (mTitle->GetState() == CDIBTitleScreen::kLogo && mTitle->GetSubState() == sub && n < 500) {
                ctrl_fixture::Hold(Held{});
                GameInstall::Input().SetKey(platform::key::Control, c.ctrl);
                GameInstall::Clock().Advance(30);
                mFake.input.Poll();
                mFake.backBuffer.NextFrame(mFake.clock.tick);
                mFake.flow.Move();
                ++n;
            }
            longest = std::max(longest, n);
            total += n;
        }
        GameInstall::Input().SetKey(platform::key::Control, false);
        EXPECT_EQ(mTitle->GetState(), CDIBTitleScreen::kMenu);
        if (c.cut) {
            EXPECT_LE(longest, 3);
        } else {
            EXPECT_GE(total, 3 * 1000 / 30);
        }
    }
}

// With a tick of one second the menu counts 1000 ms a frame: after exactly 125000 ms it is still
// the menu; the frame that finds 126000 stored starts the opening again, with key 60's fades of
// 1000 ms each (no longer the first run's 1 ms).
TEST_F(TitleScreenTest, TheMenuTimesOutToTheOpeningWithItsOwnFades)
{
    Start(true);
    ASSERT_TRUE(InMenu());
    mFake.clock.tick = 1000;
    for (int i = 1; i <= 126; ++i) {
        Frame();
        ASSERT_EQ(mTitle->GetState(), CDIBTitleScreen::kMenu) << "menu frame " << i;
        ASSERT_EQ(mTitle->GetMenuTime(), i * 1000);
    }
    Frame();
    EXPECT_EQ(mTitle->GetState(), CDIBTitleScreen::kOpening);
    EXPECT_EQ(mTitle->GetMenuTime(), 0);
    mFake.clock.tick = 30;
    Frame();  // the opening starts
    EXPECT_EQ(mTitle->GetState(), CDIBTitleScreen::kLogo);
    const int frames = RunWhile([this] { return mFake.flow.IsChanging(); });
    EXPECT_GE(frames, 2 * 1000 / 30);
    EXPECT_NE(dynamic_cast<CDIBMovieScreen*>(mFake.flow.GetCurrentScreen()), nullptr);
}

TEST_F(TitleScreenTest, MenuTimeGoesOnWhereItStoodAfterTheLoadScreen)
{
    Start(true);
    for (int i = 0; i < 10; ++i) Frame();
    Click(CDIBTitleScreen::kLoadId);
    ASSERT_EQ(gMade.size(), 1u);
    const int32_t left = mTitle->GetMenuTime();
    RunWhile([this] { return mFake.flow.IsChanging(); });
    for (int i = 0; i < 50; ++i) Frame();  // time spent on the load screen does not count
    OverlapParam back;
    back.type = kOverlapFade;
    back.timed.duration = 300;
    ASSERT_TRUE(mFake.flow.ReturnScreen(&back, nullptr, nullptr, 1));
    RunWhile([this] { return !TitleIsCurrent(); });
    EXPECT_EQ(mTitle->GetMenuTime(), left);
    Frame();
    EXPECT_EQ(mTitle->GetMenuTime(), left + 30);
}

// Each menu button: the kind it opens, with what, over the title or in its place, after a fade of
// its setup key.
TEST_F(TitleScreenTest, EachButtonOpensItsScreen)
{
    struct Case {
        int32_t id;
        ScreenKind kind;
        bool keepsTitle;
        int fadeMs;  // the whole change
        std::function<void(const Made&, CDIBTitleScreen*)> check;
    };
    const Case cases[] = {
        {CDIBTitleScreen::kStartId, ScreenKind::Scenario, false, 2000,
         [](const Made& m, CDIBTitleScreen*) {
             const auto* p = std::get_if<SnrScreenParam>(&m.param);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->loadFlag, 0);
             EXPECT_EQ(p->slot, 0);
             EXPECT_STREQ(p->file, "START");
             EXPECT_STREQ(p->bgm, "M01");
             EXPECT_EQ(m.parent, nullptr) << "the title goes with the change";
         }},
        {CDIBTitleScreen::kLoadId, ScreenKind::SaveLoad, true, 300,
         [](const Made& m, CDIBTitleScreen* title) {
             const auto* p = std::get_if<SaveLoadScreenParam>(&m.param);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->save, 0) << "load mode";
             EXPECT_EQ(m.parent, title);
         }},
        {CDIBTitleScreen::kOptionId, ScreenKind::Option, true, 1500,
         [](const Made& m, CDIBTitleScreen* title) {
             EXPECT_TRUE(std::holds_alternative<std::monostate>(m.param));
             EXPECT_EQ(m.parent, title);
         }},
        {CDIBTitleScreen::kOmakeId, ScreenKind::Extras, true, 1500,
         [](const Made& m, CDIBTitleScreen* title) {
             const auto* p = std::get_if<OmakeScreenParam>(&m.param);
             ASSERT_NE(p, nullptr);
             EXPECT_STREQ(p->music, "M01") << "the music to restore";
             EXPECT_EQ(m.parent, title);
         }},
        {CDIBTitleScreen::kEndId, ScreenKind::Confirmation, true, 300,
         [](const Made& m, CDIBTitleScreen* title) {
             const auto* p = std::get_if<ConfScreenParam>(&m.param);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->mode, 0) << "the quit question";
             EXPECT_EQ(p->answer, title);
             EXPECT_EQ(p->kind, 0);
             EXPECT_EQ(m.parent, title);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.id);
        gMade.clear();
        mFake.flow.Release();
        ASSERT_TRUE(mFake.flow.Initialize());
        mFake.game.sceneReplay = 1;
        Start(true);
        Click(c.id);
        ASSERT_EQ(gMade.size(), 1u);
        EXPECT_EQ(gMade[0].kind, c.kind);
        c.check(gMade[0], mTitle);
        const int frames = RunWhile([this] { return mFake.flow.IsChanging(); });
        EXPECT_GE(frames, c.fadeMs / 30);
        EXPECT_LE(frames, c.fadeMs / 30 + 4);
        EXPECT_NE(dynamic_cast<StandIn*>(mFake.flow.GetCurrentScreen()), nullptr);
        if (c.keepsTitle) {
            ASSERT_EQ(mFake.flow.GetStackDepth(), 1);
            EXPECT_EQ(mFake.flow.GetStackedScreen(0), mTitle);
            EXPECT_EQ(mFake.game.sceneReplay, 1);
        } else {
            EXPECT_EQ(mFake.flow.GetStackDepth(), 0);
            EXPECT_EQ(mFake.game.sceneReplay, 0) << "Start begins a new game, not a scene replay";
        }
        EXPECT_EQ(mRec.close.quits, 0);
    }
}

TEST_F(TitleScreenTest, SupportButtonsOpenTheirPagesAndTheMenuStays)
{
    Start(true);
    Click(CDIBTitleScreen::kTopPageId);
    Click(CDIBTitleScreen::kSurveyPageId);
    const auto& browser = static_cast<platform::RecordingWebBrowser&>(*platform::Get().browser);
    ASSERT_EQ(browser.Opened().size(), 2u);
    EXPECT_EQ(browser.Opened()[0], CDIBTitleScreen::TopPageAddress());
    EXPECT_EQ(browser.Opened()[1], CDIBTitleScreen::SurveyPageAddress());
    const std::string top = CDIBTitleScreen::TopPageAddress();
    const std::string survey = CDIBTitleScreen::SurveyPageAddress();
    EXPECT_EQ(top.substr(top.size() - 8), "top.html");
    const std::string path = "cgi-bin/support_survey.cgi?$errorflag=0&$titleno=";
    EXPECT_EQ(survey.substr(0, top.size() - 8), top.substr(0, top.size() - 8)) << "the same server";
    EXPECT_EQ(survey.compare(top.size() - 8, path.size(), path), 0) << survey;
    EXPECT_TRUE(gMade.empty());
    EXPECT_TRUE(InMenu());
}

TEST_F(TitleScreenTest, AButtonWhoseScreenCannotBeMadeEndsTheGame)
{
    mFake.factory.Register(ScreenKind::Option, MakeNothing);
    Start(true);
    Click(CDIBTitleScreen::kOptionId);
    EXPECT_EQ(mRec.close.quits, 1);
    EXPECT_FALSE(mFake.flow.IsChanging());
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), mTitle);
}

TEST_F(TitleScreenTest, TheEndQuestionYesEndsTheGameAndNoReturnsToTheMenu)
{
    Start(true);
    Click(CDIBTitleScreen::kEndId);
    RunWhile([this] { return mFake.flow.IsChanging(); });
    ASSERT_EQ(gMade.size(), 1u);
    mTitle->Reaction(1, 1);  // another question's answer
    EXPECT_FALSE(mFake.flow.IsChanging());

    mTitle->Reaction(0, 0);
    const int back = RunWhile([this] { return !TitleIsCurrent(); });
    EXPECT_GE(back, 300 / 30);
    EXPECT_LE(back, 300 / 30 + 3);
    EXPECT_TRUE(InMenu());

    Click(CDIBTitleScreen::kEndId);
    RunWhile([this] { return mFake.flow.IsChanging(); });
    mTitle->Reaction(0, 1);  // deletes the title with the stack
    mTitle = nullptr;
    platform::Message m;
    while (platform::Get().events->Peek(m)) {}
    const int out = RunWhile([this] { return mFake.flow.IsChanging(); });
    EXPECT_GE(out, 1000 / 30);
    EXPECT_FALSE(mFake.flow.HasCurrentScreen());
    EXPECT_EQ(mFake.flow.GetStackDepth(), 0);
    bool closed = false;
    while (platform::Get().events->Peek(m)) closed = closed || m.id == platform::msg::Close;
    EXPECT_TRUE(closed) << "a change to no screen ends the game";
}

// Key-jump rows of button 1 (key 41) come before those of button 0 (key 40) and in any row order:
// both tables are filled; a row outside 0..255 is ignored; the single keys are found wherever they
// stand, and a key the file lacks keeps its default.
TEST_F(TitleScreenTest, TheSetupFileSetsKeysAndJumpRowsInAnyOrder)
{
    mFake.install.WriteScenario("TITLE",
                                "SETUP 0, 41, 1, 4, 2, 0, 0, 3\n"
                                "SETUP 0, 66, 5000\n"
                                "SETUP 0, 41, 0, 0, 2, -1, -1, 2\n"
                                "SETUP 0, 40, 2, 9, 9, 9, 9, 9\n"
                                "SETUP 0, 40, 256, 8, 8, 8, 8, 8\n"
                                "SETUP 0, 0, \"L1\", \"R1\", \"L2\", \"\", \"MENU\", \"R3\"\n"
                                "SETUP 0, 40, 0, -1, 1, -1, -1, 1\n"
                                "SETUP 0, 21, 300, 310\n"
                                "SETUP 0, 50, 1, 2, 30, 40, 500\n"
                                "SETUP 0, 65, 10, 20, 30\n"
                                "END\n");
    TitleScreenSetup& s = mFake.setups.title;
    CDIBTitleScreen::SetupStatic(s, mFake.sources.GetFileJoin(DS_PXS));
    EXPECT_STREQ(s.picture[0], "L1");
    EXPECT_STREQ(s.rule[0], "R1");
    EXPECT_STREQ(s.picture[1], "L2");
    EXPECT_STREQ(s.rule[1], "");
    EXPECT_STREQ(s.picture[2], "MENU");
    EXPECT_STREQ(s.rule[2], "R3");
    EXPECT_STREQ(s.parts, "TITLE_P");
    EXPECT_STREQ(s.movie, "OP.MPG");
    EXPECT_EQ(s.button[1].x, 300);
    EXPECT_EQ(s.button[1].y, 310);
    EXPECT_EQ(s.button[0].x, 621);
    EXPECT_EQ(s.nameX, 1);
    EXPECT_EQ(s.nameZoomMs, 500);
    EXPECT_EQ(s.endAskMs, 10);
    EXPECT_EQ(s.endOutMs, 20);
    EXPECT_EQ(s.endBackMs, 30);
    EXPECT_EQ(s.menuLimitMs, 5000);
    EXPECT_EQ(s.optionFadeMs, 1500);
    const int32_t b0[3][5] = {{-1, 1, -1, -1, 1}, {0, 0, 0, 0, 0}, {9, 9, 9, 9, 9}};
    const int32_t b1[3][5] = {{0, 2, -1, -1, 2}, {4, 2, 0, 0, 3}, {0, 0, 0, 0, 0}};
    for (int r = 0; r < 3; ++r) {
        for (int d = 0; d < 5; ++d) {
            EXPECT_EQ(s.button[0].jump[r][d], b0[r][d]) << r << "," << d;
            EXPECT_EQ(s.button[1].jump[r][d], b1[r][d]) << r << "," << d;
        }
    }
    EXPECT_EQ(s.button[5].jump[0][0], -1) << "the support buttons keep their defaults";

    // Made from the setup, the buttons carry the tables.
    TitleScreenSetup plain;
    std::strcpy(s.picture[0], plain.picture[0]);
    std::strcpy(s.picture[1], plain.picture[1]);
    std::strcpy(s.picture[2], plain.picture[2]);
    s.rule[0][0] = s.rule[2][0] = '\0';
    CDIBTitleScreen title(mServices, nullptr);
    ASSERT_TRUE(title.Initialize(nullptr)) << (mFake.errors.texts.empty() ? "" : mFake.errors.texts[0]);
    ASSERT_NE(title.GetCtrl(0), nullptr);
    EXPECT_EQ(title.GetCtrl(0)->GetJumpID(0, DIBJUMP_DOWN), 1);
    EXPECT_EQ(title.GetCtrl(1)->GetJumpID(1, DIBJUMP_UP), 4);
}

TEST_F(TitleScreenTest, WithoutASetupFileEveryDefaultStays)
{
    TitleScreenSetup& s = mFake.setups.title;
    s.menuLimitMs = 1;
    CDIBTitleScreen::SetupStatic(s, mFake.sources.GetFileJoin(DS_PXS));
    EXPECT_EQ(s.menuLimitMs, 1) << "nothing is read without the file";
    const TitleScreenSetup d;
    EXPECT_STREQ(d.picture[0], "TITLE01");
    EXPECT_STREQ(d.hitMap, "TITLE_C.BMP");
    EXPECT_STREQ(d.music, "M01");
    const int32_t ys[7] = {373, 418, 463, 508, 553, 445, 495};
    for (int b = 0; b < 7; ++b) {
        EXPECT_EQ(d.button[b].hitNo, b);
        EXPECT_EQ(d.button[b].y, ys[b]);
        EXPECT_EQ(d.button[b].cells[0], 5 * b + 1);
        EXPECT_EQ(d.button[b].cells[4], 5 * b + 5);
    }
    EXPECT_EQ(d.menuLimitMs, 125000);
    EXPECT_EQ(d.nameExtraW, 100);
    EXPECT_EQ(d.openingOutMs, 1000);
    EXPECT_EQ(d.loadFadeMs, 300);
}

// A button whose cells the parts sheet lacks shows its read error and is left out; the rest of the
// menu works. A missing picture fails the title with its read error.
TEST_F(TitleScreenTest, AButtonWithoutItsCellsIsLeftOutAndTheMenuWorks)
{
    mFake.install.WriteScenario("TITLE", "SETUP 0, 30, 90, 91, 92, 93, 94\nEND\n");
    Start(true);
    ASSERT_EQ(mFake.errors.texts.size(), 1u);
    EXPECT_EQ(mFake.errors.texts[0], Sjis("読み込みエラー\nOBJECT:CDIBButtonCtrl\nFILE:TITLE_P"));
    EXPECT_EQ(mTitle->GetCtrl(CDIBTitleScreen::kStartId), nullptr);
    Click(CDIBTitleScreen::kStartId);
    EXPECT_TRUE(gMade.empty());
    Click(CDIBTitleScreen::kLoadId);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].kind, ScreenKind::SaveLoad);

    mFake.errors.texts.clear();
    std::strcpy(mFake.setups.title.picture[1], "NOSUCH");
    CDIBTitleScreen title(mServices, nullptr);
    EXPECT_FALSE(title.Initialize(nullptr));
    ASSERT_EQ(mFake.errors.texts.size(), 1u);
    EXPECT_EQ(mFake.errors.texts[0], Sjis("読み込みエラー\nOBJECT:CDIBTitleScreen\nFILE:NOSUCH"));
}

// Brought in by a screen change (the scenario's end), the title lets the scenario's pictures,
// effects and voice go.
TEST_F(TitleScreenTest, BroughtInByAChangeItLetsTheScenarioGo)
{
    mFake.game.seHandle[0] = 5;
    mFake.game.seHandle[1] = 0;
    mFake.game.seHandle[2] = -3;
    mFake.game.seHandle[200] = 9;
    mFake.game.imageSlot[4] = CImageRef::Read(&mFake.images, "TITLE");
    ASSERT_TRUE(mFake.game.imageSlot[4]);
    Start(true);
    EXPECT_EQ(mRec.effects.calls, (std::vector<std::string>{"stop 0 #5", "free #5", "stop 0 #9", "free #9"}));
    EXPECT_EQ(mFake.game.seHandle[0], 0);
    EXPECT_EQ(mFake.game.seHandle[2], -3) << "handles of 0 and below are none";
    EXPECT_EQ(mFake.game.seHandle[200], 0);
    EXPECT_FALSE(mFake.game.imageSlot[4]);
    EXPECT_EQ(mRec.voice.calls, (std::vector<std::string>{"stop 0"}));
}

TEST_F(TitleScreenTest, TheEntryTransitionFollowsTheFirstLogosRule)
{
    CDIBTitleScreen title(mServices, nullptr);
    OverlapParam p;
    p.type = 9;
    title.GetCallEffectParam(&p);
    EXPECT_EQ(p.type, 0) << "no rule: none";
    std::strcpy(mFake.setups.title.rule[0], "RULE01");
    title.GetCallEffectParam(&p);
    EXPECT_EQ(p.type, kOverlapAlpha);
    EXPECT_EQ(p.alpha.duration, 1000);
    EXPECT_EQ(p.alpha.mode, 0);
    EXPECT_STREQ(p.alpha.rule, "RULE01");
    EXPECT_EQ(p.alpha.vague, 0);
}

// The name is blended over the picture every frame it is drawn; where it is translucent the back
// buffer must show it blended once, not over its own last frame.
TEST_F(TitleScreenTest, TheNameIsBlendedOnceAFrame)
{
    Start(true);
    for (int i = 0; i < 3; ++i) Frame();
    // Cell 0 is opaque white on its left (x < 60) and half-transparent on its right.
    const int x = 14 + 80, y = 9 + 20;
    const uint32_t first = Pixel(mFake.backBuffer.GetImage(), x, y);
    EXPECT_NE(first, Pixel(mFake.backBuffer.GetImage(), 14 + 20, y)) << "the right half is translucent";
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Pixel(mFake.backBuffer.GetImage(), x, y), first);
}

}  // namespace
