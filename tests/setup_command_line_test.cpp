// The installer's command line: what each first argument runs, and the backend options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/SetupCommandLine.h"

namespace {

using Mode = SetupCommandLine::Mode;

// Each row is one whole argument list parsed into a fresh SetupCommandLine. The switch letter
// counts in either case and may begin a longer word, so "-Uninstall" acts like "-U". Without the
// dash, or with a letter it doesn't know, the parse still succeeds and gives the menu.
TEST(SetupCommandLine, TheFirstArgumentChoosesWhatRuns)
{
    const struct {
        std::vector<std::string> args;
        Mode mode;
    } cases[] = {
        {{}, Mode::Menu},
        {{"-u"}, Mode::AskUninstall},
        {{"-U"}, Mode::AskUninstall},
        {{"-Uninstall"}, Mode::AskUninstall},
        {{"-d"}, Mode::Uninstall},
        {{"-D"}, Mode::Uninstall},
        {{"-x"}, Mode::Menu},
        {{"-"}, Mode::Menu},
        {{"u"}, Mode::Menu},
        {{"d"}, Mode::Menu},
        {{""}, Mode::Menu},
        // Only the first argument counts.
        {{"-x", "-U"}, Mode::Menu},
        {{"-d", "-U"}, Mode::Uninstall},
        // Backend options stand anywhere and never decide.
        {{"--headless", "--script", "s.txt", "-U"}, Mode::AskUninstall},
        {{"-d", "--headless", "--script", "s.txt", "--script-line", "4"}, Mode::Uninstall},
    };
    for (const auto& c : cases) {
        SetupCommandLine cmd;
        std::string why;
        ASSERT_TRUE(ParseSetupCommandLine(c.args, cmd, why)) << why;
        // The no-argument row has no args[0] to print, so the message needs the guard.
        EXPECT_EQ(cmd.mode, c.mode) << (c.args.empty() ? std::string("(none)") : c.args[0]);
    }
}

TEST(SetupCommandLine, BackendOptions)
{
    SetupCommandLine cmd;
    std::string why;
    ASSERT_TRUE(ParseSetupCommandLine({"--script", "/a b/s.txt", "--headless", "--script-line", "12"}, cmd, why));
    EXPECT_TRUE(cmd.headless);
    EXPECT_EQ(cmd.script, "/a b/s.txt");
    EXPECT_EQ(cmd.scriptLine, 12);
    // The same cmd is parsed again on purpose: headless falls back to false and scriptLine from 12
    // to 1, so nothing of an earlier call survives.
    ASSERT_TRUE(ParseSetupCommandLine({"-U"}, cmd, why));
    EXPECT_FALSE(cmd.headless);
    EXPECT_EQ(cmd.scriptLine, 1);

    // A single-dash word such as "-x" is let through as the menu, but an unknown double-dash word
    // is an error.
    const std::vector<std::string> bad[] = {
        {"--headless"},              // without a script
        {"--script", "s.txt"},       // a script without --headless
        {"--headless", "--script"},  // no file
        {"--headless", "--script", "s", "--script-line", "0"},
        {"--headless", "--script", "s", "--script-line", "x"},
        {"--headless", "--script", "s", "--script-line"},
        {"--script-line", "3"},
        {"--headles"},  // a mistyped option of ours
    };
    for (const auto& args : bad) {
        // Clearing why first proves that this row's failure wrote the reason, not the row before.
        why.clear();
        EXPECT_FALSE(ParseSetupCommandLine(args, cmd, why)) << args[0];
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
