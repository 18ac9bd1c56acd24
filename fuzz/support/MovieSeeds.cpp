/*
 * Helps the movie targets with their input: one function rejects data whose sequence headers
 * announce too large a picture, the other loads a seed folder into memory.
 */
#include "support/MovieSeeds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

bool SmallPictures(const uint8_t* data, size_t size, uint32_t maxPixels)
{
    // Seven bytes are read from i on. Adding to i, not subtracting from size, keeps inputs shorter
    // than seven bytes from wrapping round.
    for (size_t i = 0; i + 7 <= size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1 || data[i + 3] != 0xB3) continue;
        // Bytes 16 00 F0 give width 0x160 = 352 and height 0x0F0 = 240.
        const uint32_t width = (static_cast<uint32_t>(data[i + 4]) << 4) | (data[i + 5] >> 4);
        const uint32_t height = (static_cast<uint32_t>(data[i + 5] & 0x0F) << 8) | data[i + 6];
        if (width * height > maxPixels) return false;
    }
    return true;
}

std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    // Directory iteration has no specified order.
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) __builtin_trap();
    std::vector<std::string> files;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

}  // namespace fuzz
