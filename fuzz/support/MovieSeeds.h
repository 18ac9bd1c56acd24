#pragma once
// The movie targets' seeds, made at build time by support/make_movie_seeds.sh into the folder the
// build names (PELORUS_FUZZ_MOVIE_SEEDS of the movie targets).
#include <string>
#include <vector>

namespace fuzz {

// The files of folder, whole, in name order; traps when the folder holds none.
std::vector<std::string> FilesOf(const std::string& folder);

}  // namespace fuzz
