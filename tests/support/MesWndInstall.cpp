/*
 * Writes a synthetic set of message-window and choice pictures into an install folder. PutMesWnd
 * describes each picture as a cell list and a colour or region function; Sheet turns these into
 * PXF files and HitMap into 8-bit bitmaps. The cells and the hit maps must agree in size, as the
 * one gives the look of a button and the other its clickable area.
 */
#include "support/MesWndInstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "screens/MesWndSetup.h"
#include "support/ArchiveFixture.h"
#include "tools/PxfEncode.h"

namespace meswnd_install {

namespace {

// Calls pixel once per position, row by row, and encodes the result with the cell list. A failed
// assertion leaves this function only, so PutMesWnd still goes on to the next picture.
void Sheet(const std::string& folder, const std::string& name, int width, int height,
           const std::vector<SprtInfo>& cells, const std::function<uint32_t(int, int)>& pixel)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    std::string bytes, error;
    ASSERT_TRUE(PxfEncode(pixels.data(), width, height, 0, cells, 4, bytes, error)) << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/PXF/" + name + ".PXF", bytes));
}

void PutLE(std::string& b, size_t at, uint32_t v, int n)
{
    // Lowest byte first: 800 is 0x320, stored in four bytes as 20 03 00 00.
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An 800 x 600 8-bit bitmap of the DATA source.
void HitMap(const std::string& folder, const std::string& name, const std::function<uint8_t(int, int)>& region)
{
    // File header, info header and a palette of 256 four-byte entries: the pixels start at 1078.
    // The palette stays zero, as the pixel values serve as region numbers and not as colours.
    constexpr size_t kPixelOffset = 14 + 40 + 256 * 4;
    std::string b(kPixelOffset + 800 * 600, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLE(b, 10, kPixelOffset, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, 800, 4);
    PutLE(b, 22, 600, 4);
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 8, 2);
    PutLE(b, 46, 256, 4);
    for (int row = 0; row < 600; ++row) {
        // Bitmap rows are stored bottom up, so row 0 takes y = 599. A width of 800 is a multiple
        // of 4, so rows need no padding.
        for (int x = 0; x < 800; ++x) b[kPixelOffset + row * 800 + x] = static_cast<char>(region(x, 599 - row));
    }
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/DATA/" + name, b));
}

}  // namespace

void PutMesWnd(const std::string& folder)
{
    constexpr int kBackW = 785, kBackH = 131, kCellW = 20, kCellH = 10;
    std::vector<SprtInfo> cells{SprtInfo{0, 0, kBackW, kBackH, 0, 0}};
    // Cell k sits in column (k - 1) % 39 of row (k - 1) / 39, so cell 67 is at column 27 of the
    // second row: (540, 152).
    for (int k = 1; k <= 67; ++k) {
        cells.push_back(SprtInfo{static_cast<int16_t>((k - 1) % 39 * kCellW),
                                 static_cast<int16_t>(140 + (k - 1) / 39 * 12), kCellW, kCellH, 0, 0});
    }
    Sheet(folder, "GAME_P", 800, 170, cells, [](int x, int y) {
        if (x < kBackW && y < kBackH) return kBackground;
        return 0xFF00C000u | static_cast<uint32_t>(x & 0x7F);
    });
    std::vector<SprtInfo> plates;
    for (int n = 0; n < 3; ++n) plates.push_back(SprtInfo{0, static_cast<int16_t>(n * 20), 100, 20, 0, 0});
    Sheet(folder, "NAME_P", 100, 60, plates, [](int, int y) { return 0xFF000080u | static_cast<uint32_t>(y) << 8; });
    // A default-constructed setup, so the hit map fits a game that keeps the default control
    // places.
    const MesWndSetup setup;
    HitMap(folder, "GAME_C.BMP", [&setup](int x, int y) -> uint8_t {
        for (int id = 0; id < MesWndSetup::kControlCount; ++id) {
            const MesWndSetup::Control& c = setup.control[id];
            if (x >= c.x && x < c.x + kCellW && y >= c.y && y < c.y + kCellH) return static_cast<uint8_t>(id);
        }
        return 255;
    });
    std::vector<SprtInfo> choice;
    // Five cells of 60 side by side fill the sheet's width of 300 exactly.
    for (int i = 0; i < 5; ++i) choice.push_back(SprtInfo{static_cast<int16_t>(i * 60), 0, 60, 30, 0, 0});
    Sheet(folder, "SEL_P", 300, 30, choice, [](int x, int) { return 0xFF800000u | static_cast<uint32_t>(x & 0x7F); });
    HitMap(folder, "SEL_C.BMP", [](int x, int y) -> uint8_t {
        for (int i = 0; i < 3; ++i) {
            // Button 1 covers x 100 to 159 and y 150 to 179; the 20 rows between buttons belong to
            // none and give 255.
            if (x >= 100 && x < 160 && y >= 100 + 50 * i && y < 130 + 50 * i) return static_cast<uint8_t>(i);
        }
        return 255;
    });
}

}  // namespace meswnd_install
