// Cursor files (.cur and .ani) as the cursor table reads them from the DATA source.
#include "base/LittleEndian.h"
#include "frame/CursorFile.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

namespace {

// A record of size bytes, its fields written by fill through the bounded writer.
template <class Fill>
std::string Record(size_t size, const Fill& fill)
{
    std::string b(size, '\0');
    CLittleEndianWriter out(reinterpret_cast<uint8_t*>(b.data()), b.size());
    fill(out);
    if (out.Failed()) __builtin_trap();
    return b;
}

// A device-independent bitmap of side x side at bpp bits, with its palette and AND mask.
std::string Bitmap(uint32_t side, uint16_t bpp)
{
    const uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
    const uint32_t xorStride = (side * bpp + 31) / 32 * 4;
    const uint32_t andStride = (side + 31) / 32 * 4;
    return Record(40 + 4 * colours + (xorStride + andStride) * side, [&](CLittleEndianWriter& out) {
        out.U32(40);
        out.U32(side);
        out.U32(side * 2);
        out.U16(1);
        out.U16(bpp);
        out.Zeros(24);
        for (uint32_t i = 0; i < colours; ++i) out.U32(i * 0x010305u);
        for (uint32_t i = 0; i < xorStride * side; ++i) out.U8(static_cast<uint8_t>(i * 7));
        for (uint32_t i = 0; i < andStride * side; ++i) out.U8(i & 1 ? 0xF0 : 0x0F);
    });
}

// An icon directory of type 2 with one entry per image.
std::string Cur(const std::vector<std::pair<uint32_t, std::string>>& images)
{
    size_t size = 6 + 16 * images.size();
    for (const auto& image : images) size += image.second.size();
    return Record(size, [&](CLittleEndianWriter& out) {
        out.U16(0);
        out.U16(2);
        out.U16(static_cast<uint16_t>(images.size()));
        uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
        for (const auto& [side, image] : images) {
            out.U8(static_cast<uint8_t>(side));
            out.U8(static_cast<uint8_t>(side));
            out.Zeros(2);
            out.U16(static_cast<uint16_t>(side / 2));
            out.U16(static_cast<uint16_t>(side / 3));
            out.U32(static_cast<uint32_t>(image.size()));
            out.U32(offset);
            offset += static_cast<uint32_t>(image.size());
        }
        for (const auto& image : images) out.Bytes(image.second.data(), image.second.size());
    });
}

std::string Chunk(const char* id, const std::string& body)
{
    return Record(8 + body.size() + (body.size() & 1), [&](CLittleEndianWriter& out) {
        out.Bytes(id, 4);
        out.U32(static_cast<uint32_t>(body.size()));
        out.Bytes(body.data(), body.size());
    });
}

std::string Ani(const std::string& cur)
{
    std::string header(36, '\0');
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
    if (CCursorFile::Parse(data, size, image) && !image.IsValid()) __builtin_trap();
    return 0;
}
