#pragma once
// Scenario texts that use every form of the text (commands, labels, load points, every parameter
// kind, setup records, gallery lists, damaged bytes), and their compiled files: the seeds of the
// targets that read scenario files and their text form.
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzz {

std::vector<std::string> ScenarioSeedTexts();
// The texts compiled, plain; scrambled too (with the game key) when scrambled is set.
std::vector<std::string> ScenarioSeedFiles(bool scrambled);
// The files of a target's own scenario texts; a text that does not compile is a fault of the
// target, and traps.
std::vector<std::string> CompiledSeeds(std::initializer_list<const char*> texts);

}  // namespace fuzz
