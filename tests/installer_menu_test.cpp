// The main menu played by dialog scripts: its drawn buttons and their frames under the pointer, the
// layout that follows the installation state, the exit question, starting the game and the DirectX
// setup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "installer/TeatherDlg.h"
#include "platform/Encoding.h"
#include "platform/Registry.h"
#include "support/SetupFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedDialogToolkit;
using platform::ScriptedDialogWindow;

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// Default places: Install and Uninstall 50,300 100x40, DirectX 150,300, Exit 250,300, Start game
// 150,100.
constexpr const char* kExit = "menu tap 300 320\nbox yes\n";

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.WriteIni(TestIni());
        fx.WriteSrc("A.DAT", "0123456789");
        fx.WriteSrc("SUB/B.DAT", "abcdefgh");
        fx.WriteRecordingProgram("game");
        fx.WriteRecordingProgram("installer");
    }

    // Runs the menu; observe sees the menu object and its window before each step.
    void Run(const std::string& script,
             std::function<void(const CTeatherDlg&, const ScriptedDialogWindow&, const platform::DialogStep&)> observe =
                 nullptr)
    {
        toolkit = fx.Toolkit(script);
        context = fx.Context(*toolkit);
        CTeatherDlg menu(*context);
        if (observe) {
            toolkit->SetObserver([&](const ScriptedDialogWindow& w, const platform::DialogStep& s) {
                if (w.Name() == "menu") observe(menu, w, s);
            });
        }
        menu.DoModal(nullptr);
        EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
        EXPECT_EQ(toolkit->StepsLeft(), 0u);
    }

    SetupFixture fx;
    std::unique_ptr<ScriptedDialogToolkit> toolkit;
    std::unique_ptr<SetupContext> context;
};

TEST_F(MenuTest, ButtonFramesFollowThePointer)
{
    // Each row: the state of Install, DirectX and Exit just before the step on that line.
    std::vector<std::vector<int>> seen;
    Run("menu mouse 100 320\n"  // over Install
        "menu down\n"
        "menu mouse 10 10\n"    // pressed, the pointer elsewhere
        "menu mouse 100 320\n"  // back over it
        "menu mouse 10 10\n"
        "menu up\n"             // released outside: nothing is posted
        "menu mouse 300 320\n"  // over Exit
        "menu mouse 10 10\n" +
            std::string(kExit),
        [&](const CTeatherDlg& m, const ScriptedDialogWindow&, const platform::DialogStep&) {
            seen.push_back({m.GetState(0), m.GetState(2), m.GetState(3)});
        });
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0},             // before the first move
        {1, 0, 0},             // over Install
        {2, 0, 0},             // pressed
        {1, 0, 0},             // pressed, elsewhere
        {2, 0, 0},             // back: pressed again
        {1, 0, 0}, {0, 0, 0},  // released
        {0, 0, 1},             // over Exit
        {0, 0, 0},             // tap on Exit: before it
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(MenuTest, HitsIncludeTheEdgesAndGoToTheFirstButton)
{
    std::vector<int> hits;
    Run(kExit, [&](const CTeatherDlg& m, const ScriptedDialogWindow&, const platform::DialogStep&) {
        for (auto [x, y] : std::vector<std::pair<int, int>>{
                 {50, 300}, {150, 340}, {151, 340}, {49, 320}, {100, 341}, {250, 320}, {350, 340}, {200, 120}})
            hits.push_back(m.HitTest(x, y));
    });
    // Start game is hidden before an installation; 150 lies on both Install and DirectX.
    EXPECT_EQ(hits, (std::vector<int>{0, 0, 2, -1, -1, 2, 3, -1}));
}

TEST_F(MenuTest, ADisabledButtonShowsItsDisabledFramesAndPostsNothing)
{
    fx.WriteIni(TestIni("[TeatherDlg_inst]\nCtrl02Enable=0\n"));
    std::vector<int> seen;
    Run("menu mouse 200 320\nmenu down\nmenu up\nmenu mouse 10 10\n" + std::string(kExit),
        [&](const CTeatherDlg& m, const ScriptedDialogWindow&, const platform::DialogStep&) {
            seen.push_back(m.GetState(2));
        });
    // Over it 4, pressed 4, released 3; then elsewhere 0. Had it posted, the DirectX box would
    // have come before the exit and the script would be out of step.
    EXPECT_EQ(seen, (std::vector<int>{0, 4, 4, 3, 0}));
}

TEST_F(MenuTest, TheMenuIsDrawnFromItsPictures)
{
    std::vector<uint32_t> before, over;
    Run("menu mouse 100 320\nmenu mouse 10 10\n" + std::string(kExit),
        [&](const CTeatherDlg&, const ScriptedDialogWindow& w, const platform::DialogStep& s) {
            if (s.line == 1) before = w.Picture();
            if (s.line == 2) over = w.Picture();
            EXPECT_EQ(w.PictureWidth(), 400);
            EXPECT_GT(w.IconWidth(), 0);
        });
    ASSERT_EQ(before.size(), 400u * 350u);
    ASSERT_EQ(over.size(), before.size());
    // The button's frame changes where the button is and nowhere else.
    EXPECT_NE(before[320 * 400 + 100], over[320 * 400 + 100]);
    EXPECT_EQ(before[10 * 400 + 10], over[10 * 400 + 10]);
    EXPECT_EQ(before[320 * 400 + 300], over[320 * 400 + 300]);
}

TEST_F(MenuTest, ExitAndEscapeAsk)
{
    Run("menu escape\nbox no\nmenu tap 300 320\nbox no\nmenu close\nbox yes\n");
    ASSERT_EQ(toolkit->Boxes().size(), 3u);
    EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("終了しますか？"));
    EXPECT_EQ(toolkit->Boxes()[0].caption, Sjis("セットアップ"));
    EXPECT_EQ(toolkit->Boxes()[0].icon, platform::BoxIcon::Question);
    EXPECT_TRUE(toolkit->Boxes()[0].owned);
}

TEST_F(MenuTest, WithoutTheQuestionExitEndsAtOnce)
{
    fx.WriteIni(TestIni("[TeatherDlg_inst]\nEndConfEnable=0\n"));
    Run("menu escape\n");
    EXPECT_TRUE(toolkit->Boxes().empty());
}

TEST_F(MenuTest, AfterAnInstallationTheMenuIsTheInstalledOne)
{
    fx.WriteIni(TestIni("[TeatherDlg_uninst]\nWndTitle=入った\nWndSize=420,360\n"));
    bool installedLayout = false;
    std::string title;
    int32_t width = 0;
    std::vector<int> hits;
    Run("menu tap 100 320\noptions click 1009\nmenu mouse 1 1\n" + std::string(kExit),
        [&](const CTeatherDlg& m, const ScriptedDialogWindow& w, const platform::DialogStep& s) {
            if (s.line != 3) return;
            installedLayout = m.IsUninstallLayout();
            title = w.GetTitle();
            width = w.ClientWidth();
            hits = {m.HitTest(100, 320), m.HitTest(200, 120)};
        });
    EXPECT_TRUE(installedLayout);
    EXPECT_EQ(title, Sjis("入った"));
    EXPECT_EQ(width, 420);
    // Uninstall takes Install's place and Start game is shown.
    EXPECT_EQ(hits, (std::vector<int>{1, 4}));
}

TEST_F(MenuTest, StartGameRunsTheInstalledGameInItsFolder)
{
    Run("menu tap 100 320\noptions click 1009\nmenu tap 200 120\n");
    const std::string folder = fx.Home() + "/.local/share/tovaleno";
    EXPECT_EQ(fx.Started(), folder + "\n");
    ASSERT_EQ(toolkit->Started().size(), 1u);
    EXPECT_TRUE(toolkit->Started()[0].nativeArgs.empty());
}

TEST_F(MenuTest, StartGameWithoutTheGameDoesNothing)
{
    platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "InstPath",
                                SetupFixture::Engine(fx.Root() + "/nowhere", true));
    Run("menu tap 200 120\n" + std::string(kExit));
    EXPECT_TRUE(toolkit->Started().empty());
}

TEST_F(MenuTest, DirectXRunsTheSetupProgramOrSaysThereIsNothingToSetUp)
{
    Run("menu tap 200 320\nbox ok\n" + std::string(kExit));
    ASSERT_GE(toolkit->Boxes().size(), 1u);
    EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("セットアップするものはありません。"));
    EXPECT_TRUE(toolkit->Started().empty());

    fx.WriteRecordingProgram("dxsetup.exe");
    Run("menu tap 200 320\n");
    EXPECT_EQ(fx.Started(), fx.Src() + "\n");
}

}  // namespace
