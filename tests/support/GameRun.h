#pragma once
// Test support for the tests that run the game program on an install folder of their own: the
// folder with its six data sources and a first scenario, and the command that runs the game on it
// headless with its settings and runtime folder under the test's folder.
#include <string>
#include <vector>

#include "support/Process.h"

namespace game_run {

// A first scenario that waits for ever, so that the game runs until it is closed.
inline constexpr char kWaitingScenario[] = "ATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n";

// Makes folder with the six source folders (DATA, PXF, PXS, SE, BGM, VOICE) and the scenario
// text compiled as PXS/START.PXS. A failure fails the test.
void MakeInstall(const std::string& folder, const char* scenario);

// The game, headless, with args in the install folder; its settings in testDir/config and its
// runtime folder testDir/run (which the test makes).
test_process::Command HeadlessGame(const std::string& testDir, const std::string& install,
                                   const std::vector<std::string>& args);

}  // namespace game_run
