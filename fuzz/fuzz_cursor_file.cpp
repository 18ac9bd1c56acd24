// Cursor files (.cur and .ani) as the cursor table reads them from the DATA source.
#include "frame/CursorFile.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

namespace {

// Appends the low byte first: 0x0102 in 2 bytes becomes 02 01.
void PutLE(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A device-independent bitmap of side x side at bpp bits, with its palette and AND mask.
std::string Bitmap(uint32_t side, uint16_t bpp)
{
    std::string b;
    PutLE(b, 40, 4);
    PutLE(b, side, 4);
    // An icon's bitmap header gives twice the height, since it counts the colour rows and the AND
    // mask rows together.
    PutLE(b, side * 2, 4);
    PutLE(b, 1, 2);
    PutLE(b, bpp, 2);
    b.append(24, '\0');
    // Only depths up to 8 bits carry a palette, of 4 bytes an entry: 16 entries at 4 bits, 256 at
    // 8.
    if (bpp <= 8) {
        for (uint32_t i = 0; i < (1u << bpp); ++i) PutLE(b, i * 0x010305u, 4);
    }
    // Rows are padded to whole 32-bit units. For side 24 at 24 bits, 576 bits make 72 bytes; the
    // mask's 24 bits make 4.
    const uint32_t xorStride = (side * bpp + 31) / 32 * 4;
    const uint32_t andStride = (side + 31) / 32 * 4;
    for (uint32_t i = 0; i < xorStride * side; ++i) b += static_cast<char>(i * 7);
    for (uint32_t i = 0; i < andStride * side; ++i) b += static_cast<char>(i & 1 ? 0xF0 : 0x0F);
    return b;
}

// An icon directory of type 2 with one entry per image.
std::string Cur(const std::vector<std::pair<uint32_t, std::string>>& images)
{
    std::string c;
    PutLE(c, 0, 2);
    PutLE(c, 2, 2);
    PutLE(c, static_cast<uint32_t>(images.size()), 2);
    // Image data starts after the 6-byte header and one 16-byte entry per image, so at 38 for two
    // images. The images must be appended in entry order for these offsets to hold.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto& [side, image] : images) {
        c += static_cast<char>(side & 0xFF);
        c += static_cast<char>(side & 0xFF);
        c.append(2, '\0');
        // In a type 2 directory these two fields are the hot spot: 16, 10 for side 32.
        PutLE(c, side / 2, 2);
        PutLE(c, side / 3, 2);
        PutLE(c, static_cast<uint32_t>(image.size()), 4);
        PutLE(c, offset, 4);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto& image : images) c += image.second;
    return c;
}

std::string Chunk(const char* id, const std::string& body)
{
    std::string c(id, 4);
    PutLE(c, static_cast<uint32_t>(body.size()), 4);
    c += body;
    // RIFF chunks start on even offsets; the pad byte is not counted in the size field.
    if (body.size() & 1) c += '\0';
    return c;
}

std::string Ani(const std::string& cur)
{
    std::string header(36, '\0');
    // The header's first field is its own length, which fits in the low byte; all other fields
    // stay zero.
    header[0] = 36;
    std::string form = "ACON" + Chunk("anih", header) + Chunk("LIST", "fram" + Chunk("icon", cur));
    return Chunk("RIFF", form);
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<uint32_t> pixels(16 * 16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x01020304u) | 0x80000000u;
    std::string png;
    PxfEncodePng(pixels.data(), 16, 16, png);
    return {
        Cur({{32, Bitmap(32, 1)}}),
        Cur({{16, Bitmap(16, 4)}, {32, Bitmap(32, 8)}}),
        Cur({{24, Bitmap(24, 24)}}),
        Cur({{32, Bitmap(32, 32)}}),
        Cur({{16, png}}),
        Ani(Cur({{32, Bitmap(32, 8)}})),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::CursorImage image;
    // Refusing the data is fine; accepting it and returning an image that is not valid is the
    // failure.
    if (CCursorFile::Parse(data, size, image) && !image.IsValid()) __builtin_trap();
    return 0;
}
