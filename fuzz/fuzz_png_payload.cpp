// PNG payloads of PXF pictures, decoded from memory into a picture of the size the PXF header
// gives. The size is the stream's own (its IHDR), or off by one when the input's last byte says
// so, as a damaged PXF may declare.
#include <vector>

#include "graphics/PngDecode.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

namespace {

uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{16, 16}}) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x9E3779B9u);
        std::string png;
        if (PxfEncodePng(pixels.data(), w, h, png)) seeds.push_back(png + '\0');
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Signature, IHDR length and type, width, height; then the mode byte at the very end.
    if (size < 8 + 8 + 8 + 1) return 0;
    const uint8_t mode = data[size - 1];
    const size_t stream = size - 1;
    int64_t width = BigEndian(data + 16);
    int64_t height = BigEndian(data + 20);
    if (mode & 1) width += 1;
    if (mode & 2) height -= 1;
    // Pictures the PXF header cannot declare are refused before the decoder is reached.
    if (width < 1 || height < 1 || width > 32767 || height > 32767 || width * height > (1 << 22)) return 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    size_t end = 0;
    if (PngDecode(data, stream, static_cast<int32_t>(width), static_cast<int32_t>(height), pixels.data(), end) &&
        (end < 8 || end > stream)) {
        __builtin_trap();  // the end of a decoded stream lies inside it
    }
    return 0;
}
