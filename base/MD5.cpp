/*
 * Turns a zero-terminated string into its MD5 digest, spelled as 32 lowercase hex digits.
 * setPlainText does the whole job in one call: Md5 cuts the bytes into 64-byte blocks, Md5Block
 * folds each into four state words, and the 16 result bytes are written as text into the object.
 * getMD5Digest only hands out that text, so setPlainText has to come first. No hash state is
 * carried between calls; a second text replaces the first result.
 */
#include "base/MD5.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "base/ExecLog.h"

namespace {

// RFC 1321, section 3.4: per-round shift amounts and the sine table T[i] = floor(2^32 |sin(i + 1)|).
constexpr int kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must stay within 1..31, since a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t RotateLeft(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// One 64-byte block into the four state words; words are read little-endian.
void Md5Block(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each round of 16 steps uses every word of x once, in its own order: the second starts at
    // x[1], x[6] (5 * 16 + 1 = 81, 81 & 15 = 1), the third at x[5], the fourth at x[0].
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int k;
        if (i < 16) {
            f = (b & c) | (~b & d);
            k = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            k = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            k = (7 * i) & 15;
        }
        // Worked out before the four words move along, because it needs the old a and b.
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + x[k], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // state still holds the values from before this block; adding them chains the blocks, so their
    // order matters.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5(const uint8_t* data, size_t size, uint8_t out[16])
{
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    size_t done = 0;
    for (; size - done >= 64; done += 64) Md5Block(state, data + done);

    // The tail, the 0x80 marker, zeros up to 56 mod 64 and the bit length (mod 2^64,
    // little-endian): one final block when the tail is at most 55 bytes, two otherwise.
    uint8_t tail[128] = {};
    const size_t rest = size - done;
    std::memcpy(tail, data + done, rest);
    tail[rest] = 0x80;
    // With rest = 56 the marker would land on the first length byte, so the length moves to a
    // second block.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(size) << 3;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t at = 0; at < tailSize; at += 64) Md5Block(state, tail + at);

    // Low byte first: a word 0x67452301 comes out as 01 23 45 67.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<uint8_t>(state[i] >> (8 * j));
    }
}

}  // namespace

CMD5::CMD5() : mValid(false), mText(nullptr), mDigest{}, mHex{} { AddExecLog("CMD5::CMD5"); }

CMD5::~CMD5() { AddExecLog("CMD5::~CMD5"); }

bool CMD5::setPlainText(const char* text)
{
    AddExecLog("CMD5::setPlainText");
    assert(text);
    mText = text;
    Md5(reinterpret_cast<const uint8_t*>(mText), std::strlen(mText), mDigest);
    // The caller's text is needed only during the hash, so no pointer to it is kept.
    mText = nullptr;

    static const char kHexDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // High half first, so byte 0x0a becomes "0a".
        mHex[i * 2] = kHexDigits[mDigest[i] >> 4];
        mHex[i * 2 + 1] = kHexDigits[mDigest[i] & 15];
    }
    mHex[32] = '\0';
    mValid = true;
    return true;
}

const char* CMD5::getMD5Digest() const
{
    AddExecLog("CMD5::getMD5Digest");
    // Null until a text has been set. The pointer leads into this object: the next setPlainText
    // rewrites what it shows.
    return mValid ? mHex : nullptr;
}
