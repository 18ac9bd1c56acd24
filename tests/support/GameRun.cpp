/*
 * Prepares an install folder and a command line for running the game as a separate process.
 * Nothing is started here: the caller passes the returned command on.
 */
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include "support/ArchiveFixture.h"
#include "tools/SnrAssembler.h"

namespace game_run {

void MakeInstall(const std::string& folder, const char* scenario)
{
    archive_fixture::MakeDir(folder);
    for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) archive_fixture::MakeDir(folder + "/" + s);
    SnrAssembly start;
    std::string error;
    // On a compile error the folders remain but START.PXS is not written.
    ASSERT_TRUE(AssembleScenario(scenario, start, error)) << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/PXS/START.PXS", start.image));
}

test_process::Command HeadlessGame(const std::string& testDir, const std::string& install,
                                   const std::vector<std::string>& args)
{
    test_process::Command cmd;
    cmd.args = {PELORUS_GAME_BIN, "--headless"};
    cmd.args.insert(cmd.args.end(), args.begin(), args.end());
    cmd.cwd = install;
    // Leak detection is off in the child, so in a sanitizer build leaks cannot change its exit
    // code.
    cmd.env = {{"XDG_CONFIG_HOME", testDir + "/config"},
               {"XDG_RUNTIME_DIR", testDir + "/run"},
               {"ASAN_OPTIONS", "detect_leaks=0"}};
    return cmd;
}

}  // namespace game_run
