#pragma once
// Small PXF pictures in every encoding, made by the project's PXF writer: the seeds of the targets
// that read pictures.
#include <string>
#include <vector>

namespace fuzz {

std::vector<std::string> PxfSeedFiles();

}  // namespace fuzz
