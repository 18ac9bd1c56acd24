#pragma once
// The checksum harness of the pixel tests. Cases are numbered and each draws its inputs from a
// SplitMix64 seeded by its own number, so one case can be rerun alone (the same cases come out of
// tests/support/pixel_reference.py, which holds the independent model and prints the stored CRCs).
// Rows live in buffers with guard words on both sides that must survive every operation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixelcheck {

// CRC-32 as zlib computes it; pass the previous value to continue a running CRC.
uint32_t Crc32(const void* data, size_t bytes, uint32_t crc = 0);

class SplitMix64 {
public:
    explicit SplitMix64(uint64_t seed) : mState(seed) {}
    uint64_t Next();

private:
    uint64_t mState;
};

// One per-pixel case: destination, texel, colour. A share of the colours are 0 and 0xFFFFFFFF and
// a share of the texels fully transparent or opaque, the values the rules treat apart.
struct PixelCase {
    uint32_t d;
    uint32_t s;
    uint32_t col;
};
PixelCase MakePixelCase(uint64_t number);

// One row case: 1 to 41 pixels, with the same kinds of special values.
struct RowCase {
    uint32_t col;
    std::vector<uint32_t> d;
    std::vector<uint32_t> s;
};
RowCase MakeRowCase(uint64_t number);

// Pixels with guard words on both sides.
class GuardedRow {
public:
    explicit GuardedRow(const std::vector<uint32_t>& pixels);
    uint32_t* data() { return mWords.data() + kGuard; }
    const uint32_t* data() const { return mWords.data() + kGuard; }
    std::vector<uint32_t> Pixels() const;
    bool GuardsIntact() const;

private:
    static constexpr size_t kGuard = 8;
    static constexpr uint32_t kGuardWord = 0xDEADBEEFu;
    std::vector<uint32_t> mWords;
    size_t mCount;
};

std::string Hex(uint32_t v);
std::string HexRow(const std::vector<uint32_t>& pixels);

// The number of the case to print verbosely, from PELORUS_PIXEL_CASE; -1 when unset.
long long VerboseCase();

}  // namespace pixelcheck
