#pragma once
// The movie targets' seeds, made at build time by support/make_movie_seeds.sh into the folder the
// build names (PELORUS_FUZZ_MOVIE_SEEDS of the movie targets).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Every MPEG sequence header in the bytes (00 00 01 B3, then 12 bits of width and 12 of height)
// names a picture of at most maxPixels. The movie targets take only such inputs: a movie may be
// as large as 4095 x 4095, and a few frames of that take seconds with the fuzzer's hooks.
bool SmallPictures(const uint8_t* data, size_t size, uint32_t maxPixels);

// The files of folder, whole, in name order; traps when the folder holds none.
std::vector<std::string> FilesOf(const std::string& folder);

}  // namespace fuzz
