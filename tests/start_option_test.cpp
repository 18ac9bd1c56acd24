// game --start NAME: the names it takes, a refused name, and that the named scenario takes the
// title's place as the first screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/App.h"
#include "platform/Encoding.h"
#include "support/ArchiveFixture.h"
#include "support/GameRun.h"
#include "support/MesWndInstall.h"
#include "support/Process.h"

namespace {

TEST(StartOption, NamesStayInsideTheScenarioSource)
{
    struct Case {
        std::string name;
        bool taken;
    };
    const std::string sjisFolderLike = platform::Utf8ToSjis("表紙").value();  // 0x95 0x5C: a trail byte 0x5C
    const Case cases[] = {
        {"START", true},
        {"CH02.PXS", true},
        {sjisFolderLike, true},
        {"", false},
        {std::string(255, 'A'), true},
        {std::string(256, 'A'), false},
        {"../START", false},
        {"A..B", false},
        {"PXS/START", false},
        {"PXS\\START", false},
        {"/tmp/START", false},
        {"-START", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStartScenarioName(c.name), c.taken) << c.name;
}

class StartOptionProgram : public ::testing::Test {
protected:
    // An install with a first scenario that waits for ever and no title pictures.
    void SetUp() override
    {
        mInstall = mDir.native() + "/install";
        game_run::MakeInstall(mInstall, game_run::kWaitingScenario);
        if (HasFatalFailure()) return;
        meswnd_install::PutMesWnd(mInstall);
        archive_fixture::MakeDir(mDir.native() + "/run");
    }

    test_process::Result Game(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--frames", "5"});
        return test_process::Run(game_run::HeadlessGame(mDir.native(), mInstall, args));
    }

    archive_fixture::TempDir mDir;
    std::string mInstall;
};

TEST_F(StartOptionProgram, ANameWithAFolderIsRefused)
{
    for (const char* name : {"../START", "PXS/START", "-x"}) {
        test_process::Result r = Game({"--start", name});
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_NE(r.err.find("--start"), std::string::npos) << r.err;
    }
}

// Without the title's pictures the title cannot be made and says so; with --start the title is not
// made at all.
TEST_F(StartOptionProgram, TheNamedScenarioTakesTheTitlesPlace)
{
    // Headless message boxes are written to standard error in UTF-8.
    const std::string titleError = "読み込みエラー\nOBJECT:CDIBTitleScreen";
    test_process::Result title = Game({});
    EXPECT_NE(title.err.find(titleError), std::string::npos) << title.err;
    test_process::Result started = Game({"--start", "START"});
    EXPECT_EQ(started.err.find(titleError), std::string::npos) << started.err;
    // The name reaches the scenario screen, which reports a scenario it cannot read.
    test_process::Result missing = Game({"--start", "NOSUCH"});
    EXPECT_NE(missing.err.find("読み込みエラー\nOBJECT:CDIBSnrBaseScreen\nFILE:NOSUCH"), std::string::npos)
        << missing.err;
}

}  // namespace
