/*
 * Derives pixel test inputs from a case number alone through SplitMix64, so cases share no state
 * and can run in any order. Selector bits cut from the random words bend some colours and alphas
 * to their extremes. Results can go into a running CRC, while GuardedRow exposes writes beyond a
 * row. The order of the draws and the bit positions used are part of the test data: changing
 * either changes the inputs, and with them the CRCs taken over the results.
 */
#include "support/PixelCheck.h"

#include <cstdio>
#include <cstdlib>

namespace pixelcheck {

namespace {

uint32_t SpecialColour(uint32_t col, uint32_t sel)
{
    // Of eight selector values one gives white, one gives zero and six keep the drawn colour.
    switch (sel & 7) {
    case 0:
        return 0xFFFFFFFFu;
    case 1:
        return 0;
    default:
        return col;
    }
}

uint32_t SpecialAlpha(uint32_t s, uint32_t sel)
{
    // A quarter of the selector values clear the alpha byte and a quarter fill it; the low 24
    // colour bits survive in both cases.
    switch (sel & 3) {
    case 0:
        return s & 0x00FFFFFFu;
    case 1:
        return s | 0xFF000000u;
    default:
        return s;
    }
}

// Row seeds start at 2^32, so row case 5 and pixel case 5 draw from different streams.
constexpr uint64_t kRowSeedBase = uint64_t{1} << 32;

}  // namespace

uint32_t Crc32(const void* data, size_t bytes, uint32_t crc)
{
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const uint8_t*>(data);
    // Inverting on entry undoes the inversion on return, which is what lets a previous result be
    // passed in to continue; a crc of 0 starts from all ones.
    crc = ~crc;
    for (size_t i = 0; i < bytes; ++i) {
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

uint64_t SplitMix64::Next()
{
    mState += 0x9E3779B97F4A7C15ull;
    uint64_t z = mState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

PixelCase MakePixelCase(uint64_t number)
{
    SplitMix64 rng(number);
    uint64_t r = rng.Next();
    const uint32_t d = static_cast<uint32_t>(r);
    uint32_t s = static_cast<uint32_t>(r >> 32);
    r = rng.Next();
    const uint32_t sel = static_cast<uint32_t>(r >> 32) & 0xFF;
    // The alpha choice uses bits 3 and 4, apart from the colour's bits 0 to 2. With sel 0x08 the
    // colour becomes white and the texel opaque.
    s = SpecialAlpha(s, sel >> 3);
    return {d, s, SpecialColour(static_cast<uint32_t>(r), sel)};
}

RowCase MakeRowCase(uint64_t number)
{
    SplitMix64 rng(kRowSeedBase + number);
    uint64_t r = rng.Next();
    RowCase c;
    // The remainder is 0 to 40, so a row is never empty: a low half of 100 leaves 18 and gives 19
    // pixels.
    const size_t n = 1 + (r & 0xFFFF) % 41;
    c.col = SpecialColour(static_cast<uint32_t>(r >> 32), static_cast<uint32_t>(r >> 16) & 0xFF);
    for (size_t i = 0; i < n; ++i) {
        r = rng.Next();
        c.d.push_back(static_cast<uint32_t>(r));
        c.s.push_back(SpecialAlpha(static_cast<uint32_t>(r >> 32), static_cast<uint32_t>(r >> 29) & 3));
    }
    return c;
}

GuardedRow::GuardedRow(const std::vector<uint32_t>& pixels)
    : mWords(pixels.size() + 2 * kGuard, kGuardWord), mCount(pixels.size())
{
    for (size_t i = 0; i < pixels.size(); ++i) {
        mWords[kGuard + i] = pixels[i];
    }
}

std::vector<uint32_t> GuardedRow::Pixels() const { return {data(), data() + mCount}; }

bool GuardedRow::GuardsIntact() const
{
    for (size_t i = 0; i < kGuard; ++i) {
        // The rear guard starts right after the pixels: for 3 pixels, words 0 to 7 and 11 to 18
        // are compared.
        if (mWords[i] != kGuardWord || mWords[kGuard + mCount + i] != kGuardWord) {
            return false;
        }
    }
    return true;
}

std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

std::string HexRow(const std::vector<uint32_t>& pixels)
{
    std::string out;
    for (uint32_t p : pixels) {
        if (!out.empty()) {
            out += ' ';
        }
        out += Hex(p);
    }
    return out;
}

long long VerboseCase()
{
    const char* v = std::getenv("PELORUS_PIXEL_CASE");
    return v == nullptr ? -1 : std::atoll(v);
}

}  // namespace pixelcheck
