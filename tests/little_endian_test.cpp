// The bounded little-endian reader and writer every record goes through: fields against bytes
// worked out by hand, and what happens at the end of the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/LittleEndian.h"

namespace {

// 1.0f is 0x3F800000 and -2.5f is 0xC0200000 (IEEE 754 single: sign, 8 exponent bits, 23 fraction
// bits), stored low byte first.
const std::vector<uint8_t> kRecord = {
    0x7F,                                            // u8 127
    0x34, 0x12,                                      // u16 0x1234
    0xFE, 0xFF,                                      // i16 -2
    0x78, 0x56, 0x34, 0x12,                          // u32 0x12345678
    0xFF, 0xFF, 0xFF, 0x80,                          // i32 -2130706433 (0x80FFFFFF)
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // u64 0x0102030405060708
    0x00, 0x00, 0x80, 0x3F,                          // f32 1.0
    0x00, 0x00, 0x20, 0xC0,                          // f32 -2.5
    'a',  'b',  'c',                                 // 3 bytes
};

TEST(LittleEndian, ReadsEveryFieldKindInOrder)
{
    CLittleEndianReader in(kRecord.data(), kRecord.size());
    EXPECT_EQ(in.U8(), 127);
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.I16(), -2);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.I32(), -2130706433);
    EXPECT_EQ(in.U64(), 0x0102030405060708ull);
    EXPECT_EQ(in.F32(), 1.0f);
    EXPECT_EQ(in.F32(), -2.5f);
    char text[3];
    in.Bytes(text, sizeof text);
    EXPECT_EQ(std::string(text, 3), "abc");
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(in.End(), kRecord.data() + kRecord.size());
}

TEST(LittleEndian, WritesTheSameBytes)
{
    std::vector<uint8_t> out(kRecord.size(), 0xEE);
    CLittleEndianWriter w(out.data(), out.size());
    w.U8(127);
    w.U16(0x1234);
    w.I16(-2);
    w.U32(0x12345678u);
    w.I32(-2130706433);
    w.U64(0x0102030405060708ull);
    w.F32(1.0f);
    w.F32(-2.5f);
    w.Bytes("abc", 3);
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(w.End(), out.data() + out.size());
    EXPECT_EQ(out, kRecord);
}

// A field that does not fit in what is left reads as 0 (writes nothing), and everything after it
// fails too, even fields that would fit: a record is read whole or not at all.
TEST(LittleEndian, AFieldPastTheEndFailsTheRest)
{
    struct Case {
        const char* what;
        size_t capacity;  // bytes of kRecord the walker may see
        size_t skip;      // bytes taken before the field
        int width;        // 1, 2, 4 or 8
        uint64_t expected;
        bool failed;
    };
    const Case cases[] = {
        {"u8 in the last byte", 1, 0, 1, 0x7F, false},     {"u8 past the end", 1, 1, 1, 0, true},
        {"u16 with one byte left", 2, 1, 2, 0, true},      {"u16 that just fits", 3, 1, 2, 0x1234, false},
        {"u32 with three bytes left", 8, 5, 4, 0, true},   {"u32 that just fits", 9, 5, 4, 0x12345678u, false},
        {"u64 with seven bytes left", 20, 13, 8, 0, true}, {"an empty buffer", 0, 0, 4, 0, true},
    };
    for (const Case& c : cases) {
        CLittleEndianReader in(kRecord.data(), c.capacity);
        in.Skip(c.skip);
        uint64_t v = 0;
        switch (c.width) {
        case 1:
            v = in.U8();
            break;
        case 2:
            v = in.U16();
            break;
        case 4:
            v = in.U32();
            break;
        default:
            v = in.U64();
            break;
        }
        EXPECT_EQ(v, c.expected) << c.what;
        EXPECT_EQ(in.Failed(), c.failed) << c.what;
        EXPECT_EQ(in.End() == nullptr, c.failed) << c.what;
        if (c.failed) {
            in.Seek(0);
            EXPECT_EQ(in.U8(), 0) << c.what << ": nothing is read after a failure";
        }
    }

    std::vector<uint8_t> out(6, 0xEE);
    CLittleEndianWriter w(out.data(), 5);
    w.U32(0x04030201u);
    w.U16(0x0605);  // does not fit in the one byte left
    w.U8(0x07);     // would fit, but the writer has failed
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(w.End(), nullptr);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0xEE, 0xEE}));
}

TEST(LittleEndian, SeekAndTakeStayInsideTheBuffer)
{
    CLittleEndianReader in(kRecord.data(), kRecord.size());
    in.Seek(5);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.Take(3), kRecord.data() + 9);
    in.Seek(kRecord.size());
    EXPECT_FALSE(in.Failed()) << "the end itself is a position";
    EXPECT_EQ(in.Take(0), kRecord.data() + kRecord.size());
    in.Seek(kRecord.size() + 1);
    EXPECT_TRUE(in.Failed());

    CLittleEndianReader none(nullptr, 100);
    EXPECT_EQ(none.Capacity(), 0u) << "no data, no bytes";
    EXPECT_EQ(none.U8(), 0);
    EXPECT_TRUE(none.Failed());

    uint8_t out[4] = {};
    CLittleEndianWriter w(out, sizeof out);
    w.Zeros(2);
    w.Seek(1);
    w.U16(0xBBAA);
    EXPECT_EQ(w.Position(), 3u);
    EXPECT_EQ(out[1], 0xAA);
    EXPECT_EQ(out[2], 0xBB);
    CLittleEndianWriter nowhere(nullptr, 8);
    nowhere.U8(1);
    EXPECT_EQ(nowhere.End(), nullptr);
}

}  // namespace
