#pragma once
// Scenario texts that use every form of the text (commands, labels, load points, every parameter
// kind, setup records, gallery lists, damaged bytes), and their compiled files: the seeds of the
// targets that read scenario files and their text form.
#include <string>
#include <vector>

namespace fuzz {

std::vector<std::string> ScenarioSeedTexts();
// The texts compiled, plain; scrambled too (with the game key) when scrambled is set.
std::vector<std::string> ScenarioSeedFiles(bool scrambled);

}  // namespace fuzz
