#include "screens/MesTextBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/ExecLog.h"

namespace {

// "ＭＳ ゴシック", the one face messages are drawn in.
constexpr char kFaceTable[][CMesTextBuffer::kFaceNameSize] = {
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
};
constexpr int32_t kFaceCount = static_cast<int32_t>(sizeof kFaceTable / sizeof kFaceTable[0]);

// Characters that may not start a line: , . ) ] 、 。 ） 」 』 ！ ？ ー ― … ゛ ・ ． ぁ ぃ ぅ ぇ ぉ
// っ ゃ ゅ ょ ァ ィ ゥ ェ ォ ッ ャ ュ ョ and the full-width space.
constexpr const char* kKinsoku[] = {
    ",",        ".",        ")",        "]",        "\x81\x41", "\x81\x42", "\x81\x6A", "\x81\x76", "\x81\x78",
    "\x81\x49", "\x81\x48", "\x81\x5B", "\x81\x5C", "\x81\x63", "\x81\x4A", "\x81\x45", "\x81\x44", "\x82\x9F",
    "\x82\xA1", "\x82\xA3", "\x82\xA5", "\x82\xA7", "\x82\xC1", "\x82\xE1", "\x82\xE3", "\x82\xE5", "\x83\x40",
    "\x83\x42", "\x83\x44", "\x83\x46", "\x83\x48", "\x83\x62", "\x83\x83", "\x83\x85", "\x83\x87", "\x81\x40",
};

// Bracket pairs: （ ）, 「 」, 『 』.
constexpr const char* kOpenBrackets[] = {"\x81\x69", "\x81\x75", "\x81\x77"};
constexpr const char* kCloseBrackets[] = {"\x81\x6A", "\x81\x76", "\x81\x78"};

// "　", the paragraph space.
constexpr char kFullSpace[] = "\x81\x40";

// A byte that begins a two-byte character, the picture-glyph lead among them.
bool IsLead(uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0 || b == kMesPictureLead; }

// The pen lives in 32 bits; sizes and areas from scenario files and saves may be anything, so the
// arithmetic runs in 64 bits and a pen pushed beyond the 32-bit range stays at its edge.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

CMesTextBuffer::CMesTextBuffer()
    : kinsoku(0),
      down(0),
      x(0),
      y(0),
      nextY(0),
      left(0),
      top(0),
      right(0),
      bottom(0),
      lineSpace(0),
      pitch(0),
      face(0),
      size(0),
      colour(0),
      shadowColour(0),
      bold(0),
      shadow(0),
      lineIndented(0),
      chars{},
      depth(0)
{
}

bool CMesTextBuffer::Initialize()
{
    AddExecLog("CMesTextBuffer::Initialize");
    return true;
}

const char* CMesTextBuffer::GetFaceName(int32_t index)
{
    AddExecLog("CMesTextBuffer::GetFaceName");
    return kFaceTable[index >= 0 && index < kFaceCount ? index : 0];
}

bool CMesTextBuffer::IsKinsoku(const char* ch) const
{
    AddExecLog("CMesTextBuffer::IsKinsoku");
    if (!kinsoku || !ch) return false;
    for (const char* k : kKinsoku) {
        if (std::strcmp(ch, k) == 0) return true;
    }
    return false;
}

bool CMesTextBuffer::IsDownStr(const char* ch, int32_t which) const
{
    AddExecLog("CMesTextBuffer::IsDownStr");
    if (!down || !ch || (which != 0 && which != 1)) return false;
    for (const char* b : which == 0 ? kOpenBrackets : kCloseBrackets) {
        if (std::strcmp(ch, b) == 0) return true;
    }
    return false;
}

void CMesTextBuffer::ChangeLine()
{
    AddExecLog("CMesTextBuffer::ChangeLine");
    y = nextY;
    x = left;
    nextY = Clamp32(int64_t{y} + size + lineSpace);
    if (depth > 0) x = Clamp32(int64_t{left} + pitch + size);
}

MesCharInfo* CMesTextBuffer::ChangePage(MesCharInfo* out)
{
    AddExecLog("CMesTextBuffer::ChangePage");
    x = left;
    y = top;
    nextY = Clamp32(int64_t{top} + size + lineSpace);
    if (!out) return nullptr;
    *out = MesCharInfo{};
    out->type = MESREC_PAGEWAIT;
    return out + 1;
}

bool CMesTextBuffer::Output::Put(int32_t type)
{
    if (count >= capacity) return false;
    base[count] = MesCharInfo{};
    base[count].type = type;
    ++count;
    return true;
}

bool CMesTextBuffer::Convert(const MesOutItem* items, int32_t count, MesCharInfo* out, int32_t capacity)
{
    AddExecLog("CMesTextBuffer::Convert");
    if (!out || capacity < 1) return false;
    // The last slot is kept for the End record.
    Output o{out, capacity - 1, 0};
    depth = 0;
    bool paragraph = true;
    for (int32_t i = 0; items && i < count; ++i) {
        const MesOutItem& item = items[i];
        if (item.isText) {
            ConvertPiece(item.text, strnlen(item.text, sizeof item.text - 1), o, paragraph);
            paragraph = false;
            continue;
        }
        const int32_t code = item.code;
        if (code == MESCODE_NEWPAGE) {
            x = left;
            y = top;
            nextY = Clamp32(int64_t{top} + size + lineSpace);
            o.Put(MESREC_CLEAR);
        } else if (code == MESCODE_NEWLINE) {
            ChangeLine();
            if (int64_t{y} + size > int64_t{bottom} - 1) {
                ChangePage(nullptr);
                o.Put(MESREC_PAGEWAIT);
            }
        } else if (code == MESCODE_PAGEWAIT) {
            ChangePage(nullptr);
            o.Put(MESREC_PAGEWAIT);
            paragraph = true;
        } else if (code == MESCODE_CLICKWAIT) {
            o.Put(MESREC_CLICKWAIT);
        } else if (code >= MESCODE_PICTURE_FIRST) {
            // Beyond the last cell a byte can name the code is refused: it lays out nothing.
            if (code >= MESCODE_PICTURE_END) continue;
            const char glyph[3] = {static_cast<char>(kMesPictureLead), static_cast<char>(code - 99), 0};
            ConvertPiece(glyph, 2, o, paragraph);
            paragraph = false;
        } else {
            o.Put(code);
        }
    }
    out[o.count] = MesCharInfo{};
    out[o.count].type = MESREC_END;
    return true;
}

int32_t CMesTextBuffer::Convert(const char* text, MesCharInfo* out, int32_t capacity, bool paragraph)
{
    AddExecLog("CMesTextBuffer::Convert");
    if (!out || capacity < 0) return 0;
    Output o{out, capacity, 0};
    if (!text) text = "";
    return ConvertPiece(text, std::strlen(text), o, paragraph);
}

int64_t CMesTextBuffer::Width(int32_t i) const
{
    return int64_t{pitch} + int64_t{size} * static_cast<int64_t>(std::strlen(chars[i])) / 2;
}

void CMesTextBuffer::PutGlyph(Output& out, int32_t i)
{
    MesCharInfo& r = out.base[out.count - 1];
    r.code[0] = static_cast<uint8_t>(chars[i][0]);
    r.code[1] = static_cast<uint8_t>(chars[i][1]);
    r.x = x;
    r.y = y;
    r.colour = colour;
    r.shadowColour = shadowColour;
    r.size = size;
    r.face = face;
    r.bold = bold;
    r.shadow = shadow;
}

int32_t CMesTextBuffer::ConvertPiece(const char* text, size_t length, Output& out, bool paragraph)
{
    AddExecLog("CMesTextBuffer::ConvertPiece");
    const int32_t start = out.count;
    std::memset(chars, 0, sizeof chars);

    // Split into characters from slot 1, so that slot 0 is free for the paragraph space.
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t n = 0;
    for (size_t at = 0; at < length && p[at] != 0 && n < kCharSlots - 1;) {
        char* c = chars[1 + n];
        if (IsLead(p[at])) {
            // A lead byte with nothing after it is no character: the piece ends there.
            if (at + 1 >= length || p[at + 1] == 0) break;
            c[0] = static_cast<char>(p[at]);
            c[1] = static_cast<char>(p[at + 1]);
            at += 2;
        } else {
            c[0] = static_cast<char>(p[at]);
            at += 1;
        }
        ++n;
    }
    int32_t first = 1;
    if (paragraph && y == top && down && n > 0 && !IsDownStr(chars[1], 0) && std::strcmp(chars[1], kFullSpace) != 0) {
        std::memcpy(chars[0], kFullSpace, sizeof kFullSpace);
        first = 0;
    }
    // From here on the piece is the slots first .. first + count - 1; shift it to start at 0.
    const int32_t count = n + (first == 0 ? 1 : 0);
    if (first == 1) std::memmove(chars[0], chars[1], sizeof chars[0] * static_cast<size_t>(n));
    if (first == 1) std::memset(chars[n], 0, sizeof chars[n]);

    int32_t b = 0;
    for (;;) {
        if (int64_t{y} + size > int64_t{bottom} - 1) {
            y = top;
            if (!out.Put(MESREC_PAGEWAIT)) break;
        }
        // Only the character that opens the piece or a wrapped line moves the bracket depth.
        if (IsDownStr(chars[b], 0)) {
            ++depth;
        } else if (IsDownStr(chars[b], 1)) {
            --depth;
        }
        // A line that starts at the left edge must take a character, or a character wider than
        // the area would wrap for ever.
        const bool fresh = x == left;
        lineIndented = 0;
        if (b > 0 && depth > 0) {
            x = Clamp32(int64_t{x} + pitch + size);
            lineIndented = 1;
        }
        int64_t run = x;
        int32_t j = b;
        while (j < count && run + Width(j) <= right) run += Width(j++);
        const bool byWidth = j < count;
        if (byWidth && j == b && fresh) j = b + 1;
        if (byWidth && j < count && IsKinsoku(chars[j])) {
            int32_t k = j;
            while (k > b && IsKinsoku(chars[k])) --k;
            // The run moves to the next line with the character before it, unless nothing would
            // be left on this line to make room: then the width decides where the line ends (a
            // line that does not start at the edge may give all its characters to the next).
            if (k > b || (!fresh && !IsKinsoku(chars[b]))) j = k;
        }
        bool full = false;
        for (int32_t i = b; i < j; ++i) {
            if (!out.Put(MESREC_GLYPH)) {
                full = true;
                break;
            }
            PutGlyph(out, i);
            x = Clamp32(int64_t{x} + Width(i));
        }
        if (full || j >= count) break;
        x = left;
        y = Clamp32(int64_t{y} + size + lineSpace);
        b = j;
    }
    nextY = Clamp32(int64_t{y} + size + lineSpace);
    return out.count - start;
}
