#pragma once
// The compiled scenario file, shared by the reader (CSnrBuffer) and the data tool's assembler.
// Scenario, setup and gallery-list files all have this form; integers are little-endian.
//
//   0     16    magic "PSCENARIO FILE  " (two spaces, no terminator)
//   16    4     unused (written as 0)
//   20    4     u32 labelCount
//   24    1024  u32 tableSize[256]: entries of load-point table k
//   1048  64    unused (written as 0)
//   1112        u32 label[labelCount], then the 256 load-point tables back to back (table 0 first)
//   then        the command area, to the end of the file
//
// Labels and load points are byte offsets from the first byte of the command area. A command is
// u16 opcode, u16 paramBytes and paramBytes of parameters; each parameter is a kind byte and a
// body (see SnrParamType). A file whose first 16 bytes are not the magic is scrambled as a whole
// (SnrKeyStream.h).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/LittleEndian.h"

inline constexpr char kSnrMagic[] = "PSCENARIO FILE  ";
inline constexpr size_t kSnrMagicSize = 16;
inline constexpr size_t kSnrLabelCountOffset = 20;
inline constexpr size_t kSnrTableSizeOffset = 24;
inline constexpr int kSnrTableCount = 256;
inline constexpr size_t kSnrHeaderSize = 1112;
inline constexpr size_t kSnrCommandHeaderSize = 4;  // opcode, paramBytes

enum class SnrParamType : uint8_t {
    Int = 1,     // i32 value
    IntVar = 2,  // i32 index of an integer variable
    Text = 3,    // Shift-JIS bytes up to and including the first zero byte
    Expr = 4,    // (i32 op, i32 operand) pairs up to and including the pair whose op is End
    StrVar = 5,  // i32 index of a string variable, from 0
    // Any other kind byte is a parameter of one byte that reads as the value 0.
};

// Op codes of the postfix expression pairs.
enum class SnrExprOp : int32_t {
    End = -1,  // its operand is present and ignored
    Push = 0,
    PushVar = 1,
    Add = 2,
    Sub = 3,
    Mul = 4,
    Div = 5,
    Mod = 6,
};

inline constexpr size_t kSnrExprPairSize = 8;
// Int, IntVar and StrVar parameters: the kind byte and an i32.
inline constexpr size_t kSnrValueParamSize = 5;
// Values an expression may hold at once; an expression that needs more reads as 0.
inline constexpr int kSnrExprStackSize = 50;

// Inside a Text body '&' starts an escape: "&&" is one '&'; '&' and a u16 reference r insert string
// variable (r & 0x7FFF) - 1. Neither reference byte may be zero (the first zero ends the text), so
// writers set bit 15: string variable i is written 0x8000 | (i + 1), which reaches variables 0..254.
inline constexpr uint8_t kSnrTextEscape = '&';
inline constexpr uint16_t kSnrTextRefBit = 0x8000;

// The reader's save record: name[64], u32 cursor, u32 depth, u32 stack[depth]; positions count from
// the first byte of the file.
inline constexpr size_t kSnrNameSize = 64;
inline constexpr size_t kSnrSaveBlockFixedSize = kSnrNameSize + 8;
inline constexpr int kSnrCallStackSize = 256;

// The counts of a file's header and where its command area starts.
struct SnrHeader {
    uint32_t labelCount = 0;
    uint32_t tableSize[kSnrTableCount] = {};
    uint32_t codeStart = 0;  // kSnrHeaderSize + 4 x (labels + load points)
};

// Reads the header of a file of size bytes (the magic is the caller's); false when the file is
// shorter than the header or its label and load-point tables run past its end. The counts are
// summed in 64 bits, so no set of counts can wrap around.
inline bool ReadSnrHeader(const uint8_t* image, size_t size, SnrHeader& header)
{
    CLittleEndianReader in(image, size < kSnrHeaderSize ? 0 : kSnrHeaderSize);
    in.Seek(kSnrLabelCountOffset);
    header.labelCount = in.U32();
    uint64_t entries = header.labelCount;
    for (uint32_t& n : header.tableSize) {
        n = in.U32();
        entries += n;
    }
    const uint64_t codeStart = kSnrHeaderSize + 4 * entries;
    if (in.Failed() || codeStart > size) return false;
    header.codeStart = static_cast<uint32_t>(codeStart);
    return true;
}

// The bytes of the parameter at p (p < end, end one past the command's last parameter byte): its
// kind byte and body, or the bytes up to end when the body does not end before it (then whole, if
// given, is false). A kind byte of no known kind is a parameter of one byte.
inline size_t SnrParamExtent(const uint8_t* p, const uint8_t* end, bool* whole = nullptr)
{
    bool ended = false;
    size_t size = 0;
    const size_t room = p < end ? static_cast<size_t>(end - p) : 0;
    if (room == 0) {
        // nothing: size 0, not whole
    } else {
        switch (static_cast<SnrParamType>(*p)) {
        case SnrParamType::Int:
        case SnrParamType::IntVar:
        case SnrParamType::StrVar:
            ended = room >= kSnrValueParamSize;
            size = ended ? kSnrValueParamSize : room;
            break;
        case SnrParamType::Text:
            if (const void* zero = std::memchr(p + 1, 0, room - 1)) {
                ended = true;
                size = static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1;
            } else {
                size = room;
            }
            break;
        case SnrParamType::Expr:
            size = room;
            for (const uint8_t* q = p + 1; static_cast<size_t>(end - q) >= kSnrExprPairSize; q += kSnrExprPairSize) {
                if (GetI32(q) == static_cast<int32_t>(SnrExprOp::End)) {
                    ended = true;
                    size = static_cast<size_t>(q + kSnrExprPairSize - p);
                    break;
                }
            }
            break;
        default:
            ended = true;
            size = 1;
            break;
        }
    }
    if (whole) *whole = ended;
    return size;
}
