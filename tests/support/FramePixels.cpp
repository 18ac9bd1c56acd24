/*
 * Reads 800x600 PNG frames back for comparison, with a tolerance per colour channel.
 */
#include "support/FramePixels.h"

#include <cstdlib>

#include "graphics/PngDecode.h"
#include "support/ArchiveFixture.h"

namespace frame_pixels {

bool Decode(const std::string& path, Pixels& out)
{
    const std::string png = archive_fixture::ReadBytes(path);
    // Sized before decoding, so out has its 480,000 pixels even when the result is false.
    out.assign(800 * 600, 0);
    size_t end = 0;
    return !png.empty() &&
           PngDecode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 800, 600, out.data(), end);
}

bool Near(uint32_t a, uint32_t b, int d)
{
    // Alpha is not compared. With d = 2, blue 0x10 against 0x13 differs by 3 and fails.
    for (int s : {0, 8, 16}) {
        if (std::abs(Channel(a, s) - Channel(b, s)) > d) return false;
    }
    return true;
}

}  // namespace frame_pixels
