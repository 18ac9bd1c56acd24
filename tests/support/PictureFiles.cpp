/*
 * Writes picture sheets and builds hit-map bitmaps from functions of x and y. PutSheet puts its
 * file into the install folder, while HitMapBitmap returns the bytes and leaves storing them to
 * the caller.
 */
#include "support/PictureFiles.h"

#include <gtest/gtest.h>

#include "support/ArchiveFixture.h"
#include "tools/PxfEncode.h"

namespace picture_files {

namespace {

void PutLE(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void PutSheet(const std::string& folder, const std::string& name, int width, int height,
              const std::vector<SprtInfo>& cells, const std::function<uint32_t(int, int)>& pixel)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    std::string bytes, error;
    // The encoder's message is shown on failure, and nothing is written then.
    ASSERT_TRUE(PxfEncode(pixels.data(), width, height, 0, cells, 4, bytes, error)) << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/PXF/" + name + ".PXF", bytes));
}

std::string HitMapBitmap(const std::function<uint8_t(int, int)>& region)
{
    constexpr size_t kPixelOffset = 14 + 40 + 256 * 4;
    // Zero filling covers the header fields not set below, among them the compression field, where
    // 0 means uncompressed.
    std::string b(kPixelOffset + 800 * 600, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLE(b, 10, kPixelOffset, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, 800, 4);
    PutLE(b, 22, 600, 4);  // bottom row first
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 8, 2);
    PutLE(b, 46, 256, 4);
    for (int row = 0; row < 600; ++row) {
        // The point (5, 0) of the top row lands in the last stored row, at 1078 + 599 * 800 + 5 =
        // 480283.
        for (int x = 0; x < 800; ++x) b[kPixelOffset + row * 800 + x] = static_cast<char>(region(x, 599 - row));
    }
    return b;
}

}  // namespace picture_files
