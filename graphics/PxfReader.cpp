/*
 * Turns a picture file held in memory into 32-bit pixels and a table of cells, in four calls made
 * in order: ReadHeader, CheckPayload, Decode, ReadCells. ReadHeader stores the size, encoding and
 * payload length that the later calls rely on. Decode picks one of three decoders, and each leaves
 * in m_payloadEnd the offset where its data stopped, which is where ReadCells starts. Decode
 * repeats the bounds checks of CheckPayload, so it does not depend on that call for staying inside
 * the buffer. A failure returns false and leaves its text in m_error, which each of the four
 * clears on entry.
 */
#include "graphics/PxfReader.h"

#include <algorithm>
#include <new>

#include "base/ExecLog.h"
#include "graphics/CPUFeature.h"
#include "graphics/PngDecode.h"

namespace {

// Bytes after the payload before the cell count: u32 0 and the u32 table length, neither read.
constexpr size_t kCellTableSkip = 8;

// One channel of a delta word: +-4-bit or +5-bit, modulo 256.
inline uint32_t AddChannel(uint32_t channel, uint32_t delta, bool subtract)
{
    // Unsigned arithmetic wraps, and the mask then keeps the low byte: 3 - 5 gives 254, and 250 +
    // 10 gives 4.
    return (subtract ? channel - delta : channel + delta) & 0xFF;
}

// The running colour (0x00RRGGBB) after one delta word.
inline uint32_t ApplyDelta(uint32_t colour, uint16_t word)
{
    uint32_t r = (colour >> 16) & 0xFF;
    uint32_t g = (colour >> 8) & 0xFF;
    uint32_t b = colour & 0xFF;
    // Bit 15 chooses between three unsigned 5-bit additions and three 4-bit magnitudes, each with
    // its sign in the bit just above. 0x8421 adds 1 to each channel; 0x4400 has bit 14 set and
    // magnitude 1 at bit 10, so it takes 1 from red and leaves the others.
    if (word & 0x8000) {
        r = AddChannel(r, (word >> 10) & 0x1F, false);
        g = AddChannel(g, (word >> 5) & 0x1F, false);
        b = AddChannel(b, word & 0x1F, false);
    } else {
        r = AddChannel(r, (word >> 10) & 0x0F, (word & 0x4000) != 0);
        g = AddChannel(g, (word >> 5) & 0x0F, (word & 0x0200) != 0);
        b = AddChannel(b, word & 0x0F, (word & 0x0010) != 0);
    }
    return (r << 16) | (g << 8) | b;
}

}  // namespace

// Null data counts as zero bytes, so ReadHeader fails on the length before anything is
// dereferenced.
CPxfReader::CPxfReader(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(data != nullptr ? size : 0)
{
}

// Does no bounds check: the caller must have made sure that both bytes lie inside the buffer.
// Building the value from bytes makes it independent of alignment and host byte order.
uint16_t CPxfReader::U16(size_t offset) const
{
    return static_cast<uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
}

uint32_t CPxfReader::U32(size_t offset) const
{
    // The casts come before the shifts because a byte promotes to int, where a value of 128 or
    // more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(m_data[offset]) | (static_cast<uint32_t>(m_data[offset + 1]) << 8) |
           (static_cast<uint32_t>(m_data[offset + 2]) << 16) | (static_cast<uint32_t>(m_data[offset + 3]) << 24);
}

// Keeps the pointer, not a copy, so the text must outlive the reader. The constant false lets a
// caller fail in one return statement.
bool CPxfReader::Fail(const char* text)
{
    m_error = text;
    return false;
}

bool CPxfReader::ReadHeader()
{
    AddExecLog("CPxfReader::ReadHeader");
    m_error = nullptr;
    if (m_size < kPayloadOffset) return Fail(kPxfFormatError);
    m_kind = U16(kKindOffset);
    if (m_kind >= 2 && m_kind <= 5) return Fail(kPxfFormatError);
    m_width = U16(kWidthOffset);
    m_height = U16(kHeightOffset);
    m_encoding = U16(kEncodingOffset);
    m_payloadSize = U32(kPayloadSizeOffset);
    if (m_width == 0 || m_height == 0 || m_width > kMaxSide || m_height > kMaxSide) return Fail(kPxfCreateError);
    // The product is taken in 64 bits because two sides of 32767 give 4294705156 bytes, too many
    // for int32_t. 4096 x 4096 is exactly the limit and passes.
    if (int64_t{m_width} * m_height * 4 > kMaxPictureBytes) return Fail(kPxfCreateError);
    return true;
}

bool CPxfReader::CheckPayload()
{
    AddExecLog("CPxfReader::CheckPayload");
    m_error = nullptr;
    // m_width is set only after ReadHeader has checked the length, so 0 here usually means that no
    // header was read.
    if (m_size < kPayloadOffset || m_width == 0) return Fail(kPxfDecodeError);
    const size_t left = m_size - kPayloadOffset;
    switch (m_encoding) {
    case kEncodingRaw:
        if (m_payloadSize > left) return Fail(kPxfDecodeError);
        return true;
    case kEncodingRLX: {
        // Two sections, alpha then colour, each a u32 length and that many bytes.
        size_t pos = kPayloadOffset;
        for (int section = 0; section < 2; ++section) {
            // pos never exceeds m_size, so comparing against what is left cannot wrap, while pos +
            // bytes could on a 32-bit size_t.
            if (m_size - pos < 4) return Fail(kPxfDecodeError);
            const uint32_t bytes = U32(pos);
            pos += 4;
            if (bytes > m_size - pos) return Fail(kPxfDecodeError);
            pos += bytes;
        }
        return true;
    }
    case kEncodingPNG: {
        // Signature, then the IHDR chunk: u32 length 13, "IHDR", u32 width, u32 height (big-endian).
        static constexpr uint8_t kHead[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        const uint8_t* p = m_data + kPayloadOffset;
        // 24 bytes cover the 16 fixed ones and the two sizes read below; the length is tested
        // first so that the comparison stays inside the buffer.
        if (left < 24 || !std::equal(kHead, kHead + 16, p)) return Fail(kPxfDecodeError);
        const auto be32 = [](const uint8_t* q) {
            return uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | uint32_t{q[3]};
        };
        if (be32(p + 16) != static_cast<uint32_t>(m_width) || be32(p + 20) != static_cast<uint32_t>(m_height))
            return Fail(kPxfDecodeError);
        return true;
    }
    default:
        return Fail(kPxfDecodeError);
    }
}

bool CPxfReader::Decode(uint32_t* pixels)
{
    AddExecLog("CPxfReader::Decode");
    m_error = nullptr;
    if (pixels == nullptr || m_width == 0) return Fail(kPxfDecodeError);
    bool ok = false;
    switch (m_encoding) {
    case kEncodingRaw:
        ok = DecodeNone(pixels);
        break;
    case kEncodingRLX:
        ok = DecodeRLX(pixels);
        break;
    case kEncodingPNG:
        ok = DecodePNG(pixels);
        break;
    default:
        break;
    }
    return ok ? true : Fail(kPxfDecodeError);
}

bool CPxfReader::DecodeNone(uint32_t* pixels)
{
    AddExecLog("CDIBSprite::DecodeNone");
    // The payload length is the one thing this decoder goes by, so it must lie inside the buffer.
    if (m_payloadSize > m_size - kPayloadOffset) return false;
    // A short payload leaves the remaining pixels as the caller filled them, and a long one is
    // cut. For 2 x 2 pixels and a length of 20, 16 bytes are copied, yet the payload still ends at
    // 96 + 20 = 116.
    const size_t bytes = std::min<size_t>(m_payloadSize, static_cast<size_t>(m_width) * m_height * 4);
    FastMemCopy(pixels, m_data + kPayloadOffset, bytes);
    m_payloadEnd = kPayloadOffset + m_payloadSize;
    return true;
}

// Walks the two sections with a byte position and a pixel position. Alpha runs assign whole pixels
// and colour runs OR into them, so pixels the alpha runs do not reach depend on the caller's zero
// fill. Too few runs to cover the picture is no failure.
bool CPxfReader::DecodeRLX(uint32_t* pixels)
{
    AddExecLog("CDIBSprite::DecodeRLX");
    const size_t total = static_cast<size_t>(m_width) * m_height;
    const uint8_t* const d = m_data;
    size_t pos = kPayloadOffset;

    // Alpha section. Every run must lie wholly inside the section, which lies inside the buffer.
    if (m_size - pos < 4) return false;
    const uint32_t alphaBytes = U32(pos);
    pos += 4;
    if (alphaBytes > m_size - pos) return false;
    size_t end = pos + alphaBytes;
    size_t px = 0;
    while (pos < end) {
        if (end - pos < 2) return false;
        const uint16_t w = U16(pos);
        pos += 2;
        if (w & 0x8000) {
            if (pos >= end) return false;
            const uint32_t value = static_cast<uint32_t>(d[pos++]) << 24;
            // The stored count is one less than the run, so 0x8000 means 1 pixel and 0xFFFF means
            // 32768.
            const size_t n = static_cast<size_t>(w & 0x7FFF) + 1;
            // With 10 pixels in total, px at 8 and a run of 5, 2 are written and px stops at 10.
            // Later runs then write nothing but are still parsed, so pos reaches the section's
            // end.
            const size_t put = px < total ? std::min(n, total - px) : 0;
            std::fill_n(pixels + px, put, value);
            px = std::min(px + n, total);
        } else {
            const size_t n = w;
            // Tests the full n rather than put, because the bytes of a cut run are consumed too. A
            // count of 0 is valid and uses up just its control word.
            if (n > end - pos) return false;
            const size_t put = px < total ? std::min(n, total - px) : 0;
            for (size_t i = 0; i < put; ++i) pixels[px + i] = static_cast<uint32_t>(d[pos + i]) << 24;
            pos += n;
            px = std::min(px + n, total);
        }
    }

    // Colour section, ORed below the alpha, again from the first pixel.
    if (m_size - pos < 4) return false;
    const uint32_t colourBytes = U32(pos);
    pos += 4;
    if (colourBytes > m_size - pos) return false;
    end = pos + colourBytes;
    px = 0;
    while (pos < end) {
        const uint8_t k = d[pos++];
        const size_t m = k & 0x3F;
        switch (k >> 6) {
        case 0: {  // literal triples
            if (m * 3 > end - pos) return false;
            const size_t put = px < total ? std::min(m, total - px) : 0;
            for (size_t i = 0; i < put; ++i) {
                const uint8_t* t = d + pos + i * 3;
                pixels[px + i] |= static_cast<uint32_t>(t[0]) | (static_cast<uint32_t>(t[1]) << 8) |
                                  (static_cast<uint32_t>(t[2]) << 16);
            }
            pos += m * 3;
            px = std::min(px + m, total);
            break;
        }
        case 1: {  // one triple repeated
            if (end - pos < 3) return false;
            const uint32_t colour = static_cast<uint32_t>(d[pos]) | (static_cast<uint32_t>(d[pos + 1]) << 8) |
                                    (static_cast<uint32_t>(d[pos + 2]) << 16);
            pos += 3;
            const size_t n = m + 1;
            const size_t put = px < total ? std::min(n, total - px) : 0;
            for (size_t i = 0; i < put; ++i) pixels[px + i] |= colour;
            px = std::min(px + n, total);
            break;
        }
        case 2: {  // deltas from the colour of the pixel before
            if (m * 2 > end - pos) return false;
            // px is at most total, so px - 1 is a valid index. The mask drops the alpha already
            // stored there, which must not leak into the colour ORed into the next pixels.
            uint32_t colour = px > 0 && px <= total ? pixels[px - 1] & 0x00FFFFFF : 0;
            const size_t put = px < total ? std::min(m, total - px) : 0;
            for (size_t i = 0; i < put; ++i) {
                // Each delta builds on the result of the one before, so the order of the loop
                // matters.
                colour = ApplyDelta(colour, U16(pos + i * 2));
                pixels[px + i] |= colour;
            }
            pos += m * 2;
            px = std::min(px + m, total);
            break;
        }
        default:  // 11: a damaged code; only its byte is consumed
            AddExecLog(kPxfRgbError);
            break;
        }
    }
    m_payloadEnd = pos;
    return true;
}

bool CPxfReader::DecodePNG(uint32_t* pixels)
{
    AddExecLog("CDIBSprite::DecodePNG");
    // The stream is bounded by the member, not by n: the decoder finds its own end.
    size_t end = 0;
    if (!PngDecode(m_data + kPayloadOffset, m_size - kPayloadOffset, m_width, m_height, pixels, end)) return false;
    // The decoder counts from the PNG signature, so the payload's offset is added to get a
    // position in the file.
    m_payloadEnd = kPayloadOffset + end;
    return true;
}

bool CPxfReader::ReadCells(std::unique_ptr<SprtInfo[]>& cells, int16_t& count, int16_t& words)
{
    AddExecLog("CPxfReader::ReadCells");
    m_error = nullptr;
    size_t pos = m_payloadEnd;
    // Needs 12 bytes: the 8 skipped and the two 16-bit numbers. Testing pos first keeps the
    // subtraction from wrapping.
    if (pos > m_size || m_size - pos < kCellTableSkip + 4) return Fail(kPxfCellError);
    pos += kCellTableSkip;
    const int16_t n = static_cast<int16_t>(U16(pos));
    const int16_t w = static_cast<int16_t>(U16(pos + 2));
    pos += 4;
    if (w != 4 && w != 6) return Fail(kPxfCellError);
    if (n < 0) return Fail(kPxfCellError);
    // At most 32767 * 6 * 2 = 393204, so the product cannot overflow. A count of 0 passes and
    // yields an empty table.
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(w) * 2;
    if (bytes > m_size - pos) return Fail(kPxfCellError);

    std::unique_ptr<SprtInfo[]> table(new (std::nothrow) SprtInfo[static_cast<size_t>(n)]());
    if (!table) return Fail(kPxfMemoryError);
    for (int16_t i = 0; i < n; ++i) {
        // Captures pos by reference, so advancing it by 8 or 12 bytes at the end of the loop moves
        // the reads to the next cell.
        const auto word = [&](int k) { return static_cast<int16_t>(U16(pos + static_cast<size_t>(k) * 2)); };
        SprtInfo& c = table[static_cast<size_t>(i)];
        c.x = word(0);
        c.y = word(1);
        c.w = word(2);
        c.h = word(3);
        c.ox = w == 6 ? word(4) : 0;
        c.oy = w == 6 ? word(5) : 0;
        pos += static_cast<size_t>(w) * 2;
    }
    // The caller's variables are set only here, after the last check, so a failed call leaves them
    // untouched.
    cells = std::move(table);
    count = n;
    words = w;
    return true;
}
