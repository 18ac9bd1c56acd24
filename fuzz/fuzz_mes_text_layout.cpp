// The message layout's list form: the text area, the attributes and the pen from the bytes (the
// message window's setup and the scenario's text commands may hold any numbers), then a message
// of text pieces and control codes laid out into a record list of a chosen capacity, twice, so
// that the second continues from the pen the first left. What must hold: a list of capacity 1 or
// more ends in an End record within the capacity, nothing is written past the capacity, and a
// list with no room is left untouched.
#include <cstring>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "screens/MesTextBuffer.h"
#include "support/FuzzSupport.h"

namespace {

// The input, little-endian: kinsoku, down (bytes); left, top, right, bottom, lineSpace, pitch,
// face, size (int32); colour, shadowColour (uint32); bold, shadow (bytes); x, y, nextY (int32);
// the capacity (uint16, taken modulo 601); then items to the end: a byte, odd for a text piece
// (its bytes up to a NUL, at most 511) and even for a control code (int32).
struct Layout {
    uint8_t kinsoku = 1, down = 1;
    int32_t left = 20, top = 10, right = 300, bottom = 80, lineSpace = 4, pitch = 1, face = 0, size = 20;
    uint32_t colour = 0xFFFFFFFF, shadowColour = 0xFF000000;
    uint8_t bold = 0, shadow = 1;
    int32_t x = 20, y = 10, nextY = 10;
    uint16_t capacity = 64;
};

constexpr size_t kHeader = 2 + 8 * 4 + 2 * 4 + 2 + 3 * 4 + 2;
constexpr int32_t kUntouched = 0x5A5A5A5A;
constexpr size_t kGuard = 4;

std::string Write(const Layout& l, const std::vector<std::pair<bool, std::string>>& items)
{
    size_t total = kHeader;
    for (const auto& [text, bytes] : items) total += 1 + (text ? bytes.size() + 1 : 4);
    std::string out(total, '\0');
    CLittleEndianWriter w(reinterpret_cast<uint8_t*>(out.data()), out.size());
    w.U8(l.kinsoku);
    w.U8(l.down);
    for (int32_t v : {l.left, l.top, l.right, l.bottom, l.lineSpace, l.pitch, l.face, l.size}) w.I32(v);
    w.U32(l.colour);
    w.U32(l.shadowColour);
    w.U8(l.bold);
    w.U8(l.shadow);
    for (int32_t v : {l.x, l.y, l.nextY}) w.I32(v);
    w.U16(l.capacity);
    for (const auto& [text, bytes] : items) {
        w.U8(text ? 1 : 0);
        if (text) {
            w.Bytes(bytes.data(), bytes.size());
            w.U8(0);
        } else {
            w.I32(static_cast<int32_t>(bytes[0]) | (bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) << 8 : 0));
        }
    }
    if (w.Failed()) __builtin_trap();
    return out;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    // A text piece, or a control code from its one or two bytes (low byte first).
    auto text = [](const std::string& s) { return std::make_pair(true, s); };
    auto code = [](int32_t c) {
        return std::make_pair(false, std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
    };
    const std::vector<std::pair<bool, std::string>> message = {
        text("\x82\xa0\x82\xa2\x81\x75\x82\xa4\x81\x42\x81\x76"),  // "あい「う。」"
        code(MESCODE_NEWLINE),
        text("abc def ghi"),
        code(MESCODE_CLICKWAIT),
        code(MESCODE_PICTURE_FIRST + 3),
        code(MESCODE_CAPTUREON),
        text("\x81\x41\x81\x41\x81\x41"),
        code(MESCODE_PAGEWAIT),
        code(MESCODE_NEWPAGE)};
    Layout narrow;
    narrow.right = 60;
    narrow.bottom = 40;
    narrow.pitch = -2;
    narrow.size = 16;
    narrow.capacity = 12;
    Layout empty;
    empty.left = empty.top = -5;
    empty.right = empty.bottom = -6;
    empty.size = 0;
    empty.capacity = 1;
    return {Write(Layout{}, message), Write(narrow, message), Write(empty, message)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLittleEndianReader in(data, size);
    CMesTextBuffer b;
    b.Initialize();
    b.kinsoku = in.U8() & 1;
    b.down = in.U8() & 1;
    for (int32_t* v : {&b.left, &b.top, &b.right, &b.bottom, &b.lineSpace, &b.pitch, &b.face, &b.size}) *v = in.I32();
    b.colour = in.U32();
    b.shadowColour = in.U32();
    b.bold = in.U8() & 1;
    b.shadow = in.U8() & 1;
    for (int32_t* v : {&b.x, &b.y, &b.nextY}) *v = in.I32();
    const int32_t capacity = in.U16() % 601;
    if (in.Failed()) return 0;
    std::vector<MesOutItem> items;
    while (in.Remaining() > 0 && items.size() < 128) {
        MesOutItem item{};
        item.isText = in.U8() & 1;
        if (item.isText) {
            size_t n = 0;
            while (in.Remaining() > 0 && n < MesOutItem::kTextSize - 1) {
                const uint8_t c = in.U8();
                if (c == 0) break;
                item.text[n++] = static_cast<char>(c);
            }
            item.text[n] = '\0';
        } else {
            item.code = in.I32();
        }
        items.push_back(item);
    }

    for (int pass = 0; pass < 2; ++pass) {
        std::vector<MesCharInfo> out(static_cast<size_t>(capacity) + kGuard);
        for (MesCharInfo& r : out) r.type = kUntouched;
        const bool ok = b.Convert(items.data(), static_cast<int32_t>(items.size()), out.data(), capacity);
        if (ok != (capacity >= 1)) __builtin_trap();
        int32_t end = -1;
        for (int32_t i = 0; i < capacity && end < 0; ++i)
            if (out[i].type == MESREC_END) end = i;
        if (ok && end < 0) __builtin_trap();
        for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i)
            if (out[i].type != kUntouched) __builtin_trap();
        if (!ok && out[0].type != kUntouched) __builtin_trap();
    }
    return 0;
}
