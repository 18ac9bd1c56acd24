// The confirmation screen over another screen, answered by scripted input: a click on OK or Cancel,
// Escape, Escape beating a click, the keyboard's jump rows from a setup file, and the defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "frame/App.h"
#include "frame/InputScript.h"
#include "frame/MainWindow.h"
#include "graphics/DIBImage.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBButtonCtrl.h"
#include "screens/DIBConfScreen.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/ConfFixture.h"
#include "support/ControlFixture.h"

namespace {

using ctrl_fixture::Held;

// The screen below the question, in its own colour.
class Below : public CDIBBaseScreen {
public:
    explicit Below(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    void CopyImage(CDIBImage* target) override { target->FillFull(0xFF204060u); }
};

// The asker: records every answer with the frame it came in.
class Asker : public CBaseGame {
public:
    explicit Asker(ScreenServices& services) : CBaseGame(services, nullptr) {}
    int32_t Reaction(int32_t kind, int32_t answer) override
    {
        answers.push_back({kind, answer, frame});
        return 0;
    }
    struct Answer {
        int32_t kind, answer, frame;
    };
    std::vector<Answer> answers;
    int32_t frame = 0;
};

using conf_fixture::kCancelX;
using conf_fixture::kCancelY;
using conf_fixture::kH;
using conf_fixture::kOkX;
using conf_fixture::kOkY;
using conf_fixture::kW;
using conf_fixture::PutConfPictures;

class ConfScreenTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ctrl_fixture::ControlTest::SetUp();
        PutConfPictures(mInstall);
    }

    // Reads the setup file as start-up does.
    void ReadSetup() { CDIBConfScreen::SetupStatic(mFake.setups.conf, mFake.sources.GetFileJoin(DS_PXS)); }
    const char* MessageName(int32_t mode) const { return mFake.setups.conf.GetMessageName(mode); }

    // Opens the question (mode, kind) over `mBelow` and runs frames past the input's dead time.
    std::unique_ptr<CDIBConfScreen> Open(int32_t mode, int32_t kind)
    {
        auto screen = std::make_unique<CDIBConfScreen>(mServices, &mBelow);
        ConfScreenParam p;
        p.mode = mode;
        p.answer = &mAsker;
        p.kind = kind;
        EXPECT_TRUE(screen->Initialize(&p));
        for (int i = 0; i < 20; ++i) Step(*screen, Held{});
        mAsker.answers.clear();
        return screen;
    }

    void Step(CDIBConfScreen& screen, const Held& held)
    {
        ++mAsker.frame;
        Poll(held);
        screen.Move();
        screen.UpdateForcus();
        screen.Update();
    }

    Held At(int x, int y, bool button = false)
    {
        Held h;
        h.x = x;
        h.y = y;
        h.lbutton = button;
        return h;
    }

    Below mBelow{mServices};
    Asker mAsker{mServices};
};

TEST_F(ConfScreenTest, AClickOnOkAnswersOneFrameAfterTheRelease)
{
    auto screen = Open(0, 7);
    Step(*screen, At(kOkX + 10, kOkY + 10));
    Step(*screen, At(kOkX + 10, kOkY + 10, true));
    Step(*screen, At(kOkX + 10, kOkY + 10));  // released over OK
    const int released = mAsker.frame;
    for (int i = 0; i < 3; ++i) Step(*screen, At(kOkX + 10, kOkY + 10));
    ASSERT_EQ(mAsker.answers.size(), 1u);
    EXPECT_EQ(mAsker.answers[0].kind, 7);
    EXPECT_EQ(mAsker.answers[0].answer, 1);
    EXPECT_EQ(mAsker.answers[0].frame, released + 1);
}

TEST_F(ConfScreenTest, CancelAndEscapeAnswerZero)
{
    auto screen = Open(1, 3);
    Step(*screen, At(kCancelX + 5, kCancelY + 5));
    Step(*screen, At(kCancelX + 5, kCancelY + 5, true));
    Step(*screen, At(kCancelX + 5, kCancelY + 5));
    Step(*screen, At(kCancelX + 5, kCancelY + 5));
    ASSERT_EQ(mAsker.answers.size(), 1u);
    EXPECT_EQ(mAsker.answers[0].answer, 0);

    mAsker.answers.clear();
    GameInstall::Input().SetKey(platform::key::Escape, true);
    Step(*screen, Held{});
    GameInstall::Input().SetKey(platform::key::Escape, false);
    ASSERT_EQ(mAsker.answers.size(), 1u) << "Escape answers in its own frame";
    EXPECT_EQ(mAsker.answers[0].kind, 3);
    EXPECT_EQ(mAsker.answers[0].answer, 0);
}

TEST_F(ConfScreenTest, EscapeBeatsAClickInTheSameFrame)
{
    auto screen = Open(0, 0);
    Step(*screen, At(kOkX + 10, kOkY + 10));
    Step(*screen, At(kOkX + 10, kOkY + 10, true));
    Step(*screen, At(kOkX + 10, kOkY + 10));  // OK decided: its clicked flag holds in the next frame
    GameInstall::Input().SetKey(platform::key::Escape, true);
    Step(*screen, At(kOkX + 10, kOkY + 10));
    GameInstall::Input().SetKey(platform::key::Escape, false);
    Step(*screen, At(kOkX + 10, kOkY + 10));
    ASSERT_EQ(mAsker.answers.size(), 1u);
    EXPECT_EQ(mAsker.answers[0].answer, 0);
}

TEST_F(ConfScreenTest, DefaultsWithoutASetupFile)
{
    ReadSetup();  // there is no CONF file: every default stays
    EXPECT_STREQ(MessageName(4), "CONF05_B");
    EXPECT_STREQ(MessageName(3), "CONF04_B");
    EXPECT_STREQ(MessageName(5), "");
    // Without jump rows the keyboard cannot move the focus; the mouse gives it, Enter decides.
    auto screen = Open(0, 0);
    Held right;
    right.right = true;
    Step(*screen, right);
    Step(*screen, Held{});
    Step(*screen, At(kCancelX + 5, kCancelY + 5));
    Held enter = At(kCancelX + 5, kCancelY + 5);
    enter.enter = true;
    Step(*screen, enter);
    Step(*screen, At(kCancelX + 5, kCancelY + 5));
    Step(*screen, At(kCancelX + 5, kCancelY + 5));
    ASSERT_EQ(mAsker.answers.size(), 1u);
    EXPECT_EQ(mAsker.answers[0].answer, 0);
}

// Button positions anywhere in the 32-bit range of a setup record: the screen opens and runs, and
// the buttons' quads stay at the edges of the 16-bit range, far off the picture.
TEST_F(ConfScreenTest, ButtonPositionsFarOutsideThePictureStayFarOutside)
{
    mInstall.WriteScenario("CONF",
                           "SETUP 1, 20, 2147483647, 280\n"
                           "SETUP 1, 21, -2147483648, -2147483648\n"
                           "END\n");
    ReadSetup();
    auto screen = Open(0, 0);
    const auto* ok = dynamic_cast<CDIBButtonCtrl*>(screen->GetCtrl(CDIBConfScreen::kOkId));
    const auto* cancel = dynamic_cast<CDIBButtonCtrl*>(screen->GetCtrl(CDIBConfScreen::kCancelId));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetVertex().pos[0].x, 32767);
    EXPECT_EQ(ok->GetVertex().pos[2].x, 32767);
    EXPECT_EQ(ok->GetVertex().pos[0].y, 280);
    EXPECT_EQ(ok->GetVertex().pos[2].y, 280 + kH - 1);
    EXPECT_EQ(cancel->GetVertex().pos[0].x, -32768);
    EXPECT_EQ(cancel->GetVertex().pos[2].y, -32768);
}

// A setup file whose Cancel rows come before OK's: both tables are filled, so Right moves the focus
// from OK to Cancel, and another message picture is named.
TEST_F(ConfScreenTest, SetupFileGivesJumpRowsInAnyOrder)
{
    mInstall.WriteScenario("CONF",
                           "SETUP 1, 41, 0, -1, -1, 0, -1, 0\n"
                           "SETUP 1, 0, \"CONF02_B\"\n"
                           "SETUP 1, 40, 0, -1, -1, -1, 1, 1\n"
                           "END\n");
    ReadSetup();
    EXPECT_STREQ(MessageName(0), "CONF02_B");
    auto screen = Open(0, 0);
    Step(*screen, At(kOkX + 10, kOkY + 10));  // the mouse gives OK the focus
    Step(*screen, At(kOkX + 10, kOkY + 10));
    Held right = At(kOkX + 10, kOkY + 10);  // the pointer stays still: keys rule
    right.right = true;
    Step(*screen, right);
    Step(*screen, At(kOkX + 10, kOkY + 10));
    Held enter = At(kOkX + 10, kOkY + 10);
    enter.enter = true;
    Step(*screen, enter);
    for (int i = 0; i < 3; ++i) Step(*screen, At(kOkX + 10, kOkY + 10));
    ASSERT_EQ(mAsker.answers.size(), 1u);
    EXPECT_EQ(mAsker.answers[0].answer, 0) << "Right moved the focus to Cancel";
}

// The whole road of a question in the running game: a screen makes the confirmation screen through
// the screen factory and pushes it with a screen change that keeps it, the player answers with the
// scripted mouse, and the asker returns.
using conf_fixture::AskingScreen;

// A main window started headless over a test install with the question's pictures.
class ConfScreenInTheGame : public ctrl_fixture::InGameTest {
protected:
    void Prepare() override { PutConfPictures(mInstall); }
};

TEST_F(ConfScreenInTheGame, AskedInTheRunningGameAndAnsweredByTheScript)
{
    ScreenServices& services = GetMainWindow()->GetScreenServices();
    CRootFlow* flow = services.flow;
    auto run = [](int frames) {
        for (int i = 0; i < frames; ++i) {
            GameInstall::Clock().Advance(30);
            GetMainWindow()->OnIdle();
        }
    };
    // Changes to screen with a transition of type and duration, and runs frames until it has come in.
    auto enter = [&](std::unique_ptr<CDIBBaseScreen> screen, int32_t type, int32_t duration, bool keep, int frames) {
        CDIBBaseScreen* next = screen.get();
        OverlapParam effect;
        effect.type = type;
        effect.timed.duration = duration;
        EXPECT_TRUE(flow->ChangeScreen(&effect, nullptr, nullptr, std::move(screen), keep));
        run(frames);
        return flow->GetCurrentScreen() == next;
    };
    // The first screen (the title) comes in and is replaced before its first frame starts the opening.
    for (int i = 0; i < 10 && (flow->IsChanging() || !flow->HasCurrentScreen()); ++i) run(1);
    auto owned = std::make_unique<AskingScreen>(services);
    AskingScreen* asking = owned.get();
    ASSERT_TRUE(enter(std::move(owned), kOverlapBlt, 1, false, 3));

    ConfScreenParam p;
    p.mode = 0;
    p.answer = asking;
    p.kind = 5;
    std::unique_ptr<CDIBBaseScreen> conf = services.factory->Create(ScreenKind::Confirmation, services, asking, p);
    ASSERT_NE(conf, nullptr);
    ASSERT_TRUE(enter(std::move(conf), kOverlapFade, 90, true, 6)) << "the asker is kept beneath the question";

    // The player clicks OK: the script counts the frames of the input device from now on.
    CInputScript script;
    const uint32_t now = GameInstall::Input().FramesRead();
    char text[256];
    std::snprintf(text, sizeof text, "%u mouse %d %d\n%u tap LBUTTON\n", now + 2, kOkX + 20, kOkY + 20, now + 4);
    ASSERT_TRUE(script.Parse(text)) << script.GetError();
    GameInstall::Input().Load(script.GetEvents());
    run(12);
    ASSERT_EQ(asking->answers.size(), 1u);
    EXPECT_EQ(asking->answers[0], std::make_pair(5, 1));
    EXPECT_EQ(flow->GetCurrentScreen(), asking) << "the asker returned from the question";
    EXPECT_EQ(flow->GetStackDepth(), 0);
}

}  // namespace
