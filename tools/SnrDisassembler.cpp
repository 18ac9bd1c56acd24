// The scenario disassembler: a compiled scenario file to the text form of docs/scenario-text.md.
// Every byte of the file is accounted for, so that the text builds back to the same file; what the
// game would refuse or read oddly is still printed (as raw bytes or offsets) rather than dropped.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "base/LittleEndian.h"
#include "platform/Encoding.h"
#include "scenario/SnrFormat.h"
#include "scenario/SnrOpcodes.h"
#include "tools/SnrAssembler.h"

namespace {

// Turns a compiled image into text in two walks over its command area. Run checks the header and
// tables, and a first walk collects the offsets where commands start. Labels and load points are
// then sorted into mInline, for printing at their offset, or into directives at the top. The
// second walk prints each command through Command and Param, with the definitions for its offset
// ahead of it. Both walks must step alike, and ParamSize must measure parameters just as Param
// consumes them, or definitions and label parameters would go astray.
std::string Hex(const uint8_t* p, size_t n)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", p[i]);
        s += b;
    }
    return s;
}

std::string LabelName(uint32_t n) { return "L" + std::to_string(n); }
std::string PointName(int table, uint32_t n)
{
    // Table 0 has the short form P3; other tables carry their number, as in T2_P3, so that equal
    // entry numbers in different tables do not clash.
    return table == 0 ? "P" + std::to_string(n) : "T" + std::to_string(table) + "_P" + std::to_string(n);
}

// A Text body (without its terminator) as a quoted text of the text form.
std::string QuoteText(const uint8_t* b, size_t n)
{
    std::string out = "\"";
    char esc[8];
    auto raw = [&](uint8_t c) {
        std::snprintf(esc, sizeof esc, "\\x%02x", c);
        out += esc;
    };
    for (size_t i = 0; i < n;) {
        const uint8_t c = b[i];
        if (c == kSnrTextEscape) {
            if (i + 1 < n && b[i + 1] == kSnrTextEscape) {
                // A doubled escape stands for one plain "&". Before a "{" it is printed as "\&",
                // since "&{" would read back as a reference.
                out += i + 2 < n && b[i + 2] == '{' ? "\\&" : "&";
                i += 2;
            } else if (i + 2 < n && b[i + 2] == (kSnrTextRefBit >> 8) && b[i + 1] != 0) {
                // The byte holds the reference number plus one, which keeps zero free for the end
                // of the text: a byte of 5 prints as &{4}.
                out += "&{" + std::to_string(b[i + 1] - 1) + "}";
                i += 3;
            } else {
                // An escape the text form has no word for: its bytes as they are.
                raw(c);
                // Just the escape byte is consumed; the bytes after it are examined afresh in the
                // next round.
                ++i;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            // Control characters without a short form become two hex digits, so byte 0x1B prints
            // as \x1b.
            raw(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A character is printed only when it comes back as the same bytes (CP932 has characters
            // with two codes); anything else stays as raw bytes.
            const size_t len = platform::IsSjisLeadByte(c) && i + 1 < n && b[i + 1] != kSnrTextEscape ? 2 : 1;
            // A lead byte takes the next byte with it, unless the text ends there or an escape
            // follows; then it is tried alone and the escape keeps its meaning.
            const std::string_view sjis(reinterpret_cast<const char*>(b + i), len);
            std::optional<std::string> utf8 = platform::SjisToUtf8(sjis);
            std::optional<std::string> back = utf8 ? platform::Utf8ToSjis(*utf8) : std::nullopt;
            if (back && *back == sjis) {
                out += *utf8;
            } else {
                for (size_t k = 0; k < len; ++k) raw(b[i + k]);
            }
            // The step covers the whole character in either case. The Shift-JIS pair 95 5C is one
            // character, and a step of one byte would meet 5C as a backslash and double it.
            i += len;
        }
    }
    return out + "\"";
}

// The bytes of the parameter at p, cut at end (as the game's reader walks them).
size_t ParamSize(const uint8_t* p, const uint8_t* end)
{
    // Callers pass p below end, so the type byte can be read and room - 1 does not wrap.
    const size_t room = static_cast<size_t>(end - p);
    switch (static_cast<SnrParamType>(*p)) {
    case SnrParamType::Int:
    case SnrParamType::IntVar:
    case SnrParamType::StrVar:
        // One type byte and a 32-bit value make 5 bytes. A cut parameter takes what is left, so it
        // still counts as one parameter.
        return room < 5 ? room : 5;
    case SnrParamType::Text: {
        const void* zero = std::memchr(p + 1, 0, room - 1);
        // The size includes the type byte and the closing zero: a text of 2 bytes measures 4.
        return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1 : room;
    }
    case SnrParamType::Expr:
        // The first End pair closes the expression whatever its operand, as in Param. Without one,
        // the parameter takes the rest of the command.
        for (const uint8_t* q = p + 1; static_cast<size_t>(end - q) >= kSnrExprPairSize; q += kSnrExprPairSize)
            if (GetI32(q) == static_cast<int32_t>(SnrExprOp::End)) return static_cast<size_t>(q + kSnrExprPairSize - p);
        return room;
    default:
        // An unknown type counts as one byte, which also ensures that the loop over the parameters
        // moves on.
        return 1;
    }
}

// The object borrows the image, which must outlive it. It serves a single Run, since mInline and
// the table counts are filled without being reset first.
class Disassembler {
public:
    Disassembler(const uint8_t* image, size_t size) : mImage(image), mSize(size) {}
    bool Run(bool scrambled, std::string& text, std::string& error);

private:
    void Command(uint32_t pos, uint16_t opcode, uint16_t paramBytes);
    // Moves p past the parameter it prints. Numbers start at 1, and note is set just when the
    // parameter is cut off.
    std::string Param(const uint8_t*& p, const uint8_t* end, uint16_t opcode, int number, int count, std::string& note);
    bool IsLabelParam(uint16_t opcode, int number, int count) const;
    void Definitions(uint32_t pos);

    const uint8_t* mImage;
    size_t mSize;
    // File offset of the first command. Table entries, the keys of mInline and each pos count from
    // here, not from the start of the file.
    uint32_t mCodeStart = 0;
    uint32_t mLabelCount = 0;
    uint32_t mTableSize[kSnrTableCount] = {};
    bool mLabelsInline = true;
    bool mTableInline[kSnrTableCount] = {};
    // Definitions printed in the command area, by offset: (kind, text).
    std::multimap<uint32_t, std::string> mInline;
    std::string mOut;
};

bool Disassembler::Run(bool scrambled, std::string& text, std::string& error)
{
    // This has to come before the magic and the counts are read, as those reads assume a full
    // header.
    if (mSize < kSnrHeaderSize) {
        error = SnrShortFileMessage(mSize);
        return false;
    }
    if (std::memcmp(mImage, kSnrMagic, kSnrMagicSize) != 0) {
        error = "not a scenario file (no \"PSCENARIO FILE\" magic)";
        return false;
    }
    mLabelCount = GetU32(mImage + kSnrLabelCountOffset);
    // The sum is 64 bits wide because the counts come straight from the file: 0x40000000 labels
    // times 4 would wrap to 0 in 32 bits and pass the size test.
    uint64_t entries = mLabelCount;
    for (int t = 0; t < kSnrTableCount; ++t) entries += mTableSize[t] = GetU32(mImage + kSnrTableSizeOffset + 4 * t);
    // Once this holds, each table entry lies inside the image, so the later reads of entries need
    // no check of their own.
    if (kSnrHeaderSize + 4 * entries > mSize) {
        error = "the label and load-point tables run past the end of the file";
        return false;
    }
    // With 3 labels and 2 load points in all, the commands begin 20 bytes after the header.
    mCodeStart = static_cast<uint32_t>(kSnrHeaderSize + 4 * entries);
    const uint32_t codeSize = static_cast<uint32_t>(mSize - mCodeStart);
    const uint8_t* code = mImage + mCodeStart;

    // Where commands start (and where raw bytes take over): the places a definition can stand.
    std::set<uint32_t> starts;
    uint32_t pos = 0;
    while (pos < codeSize) {
        // Inserted before the two size tests, so that the start of a cut-off command is also a
        // place: its .bytes line can carry a definition.
        starts.insert(pos);
        if (codeSize - pos < kSnrCommandHeaderSize) break;
        const uint16_t paramBytes = GetU16(code + pos + 2);
        // Comparing what remains, instead of adding to pos, keeps a large parameter size from
        // running past the end.
        if (codeSize - pos - kSnrCommandHeaderSize < paramBytes) break;
        // A command without parameters still moves pos by its header, so the walk ends.
        pos += kSnrCommandHeaderSize + paramBytes;
    }
    // A label may point just behind the last command; the final call of Definitions prints it.
    starts.insert(codeSize);

    // Labels and each table: defined in place when all their offsets are places and rise with their
    // numbers (so that definition order numbers them); otherwise .labels / .loadpoints number them.
    std::string top;
    // Handles one run of count entries; table -1 stands for the labels.
    auto placeGroup = [&](const uint8_t* entriesAt, uint32_t count, int table) {
        bool inPlace = true;
        uint32_t last = 0;
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t offset = GetU32(entriesAt + 4 * n);
            // Equal offsets are fine, falling ones are not: 0, 8, 8 stays in place, while 0, 12, 8
            // does not. One bad entry decides for its whole group.
            if ((n && offset < last) || !starts.count(offset)) inPlace = false;
            last = offset;
        }
        if (!inPlace) {
            std::string line;
            for (uint32_t n = 0; n < count; ++n) {
                // A full line is stored when the next one starts, and the last after the loop: 20
                // labels give L0 to L15, then L16 to L19. An empty group does not get here, as
                // inPlace stays true.
                if (n % 16 == 0) {
                    if (n) top += line + "\n";
                    line = table < 0 ? ".labels" : ".loadpoints " + std::to_string(table);
                }
                line += " " + (table < 0 ? LabelName(n) : PointName(table, n));
            }
            top += line + "\n";
        }
        // Even in a group numbered at the top, an entry whose offset is a place is still defined
        // there; the others get a directive with their offset as a number.
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t offset = GetU32(entriesAt + 4 * n);
            const bool place = starts.count(offset) != 0;
            if (table < 0) {
                if (place)
                    mInline.emplace(offset, LabelName(n) + ":");
                else
                    top += ".label " + LabelName(n) + " " + std::to_string(offset) + "\n";
            } else if (table == 0) {
                if (place)
                    mInline.emplace(offset, "@" + PointName(0, n) + ":");
                else
                    top += ".loadpoint 0 " + PointName(0, n) + " " + std::to_string(offset) + "\n";
            } else {
                // UINT32_MAX parks entries that have no place. They are moved to the top once all
                // groups are done, and so land behind the labels and table 0.
                mInline.emplace(place ? offset : UINT32_MAX, ".loadpoint " + std::to_string(table) + " " +
                                                                 PointName(table, n) +
                                                                 (place ? "" : " " + std::to_string(offset)));
            }
        }
    };
    // Kinds at one offset print labels first, then table 0, then the other tables, each in number
    // order: multimap keeps insertion order for equal keys.
    const uint8_t* entriesAt = mImage + kSnrHeaderSize;
    placeGroup(entriesAt, mLabelCount, -1);
    // The tables lie back to back, labels first, with 4 bytes per entry; entriesAt has to pass
    // each group before the next is read.
    entriesAt += 4 * static_cast<size_t>(mLabelCount);
    for (int t = 0; t < kSnrTableCount; ++t) {
        placeGroup(entriesAt, mTableSize[t], t);
        entriesAt += 4 * static_cast<size_t>(mTableSize[t]);
    }
    for (auto it = mInline.find(UINT32_MAX); it != mInline.end() && it->first == UINT32_MAX;) {
        top += it->second + "\n";
        // The text is copied before the erase, which frees the entry and returns the next one to
        // look at.
        it = mInline.erase(it);
    }

    mOut = "; pelorus-data snr-dump: a compiled scenario file in the text form of docs/scenario-text.md\n";
    bool unusedZero = GetU32(mImage + 16) == 0;
    for (size_t k = 1048; k < kSnrHeaderSize; ++k) unusedZero = unusedZero && mImage[k] == 0;
    if (!unusedZero)
        mOut +=
            "; the header fields at offsets 16 and 1048 held data, which the game does not read: they build as zero\n";
    if (scrambled) mOut += ".scramble\n";
    mOut += top;

    // This walk visits the same offsets as the first; a definition keyed to an offset it skipped
    // would be lost from the text.
    pos = 0;
    while (pos < codeSize) {
        // Definitions go ahead of the command at their offset, because a definition names what
        // follows it.
        Definitions(pos);
        if (codeSize - pos < kSnrCommandHeaderSize || codeSize - pos - kSnrCommandHeaderSize < GetU16(code + pos + 2)) {
            // The rest is printed as bytes from the command's own header on, so a command that
            // claims 10 parameter bytes with 6 left keeps all that is there.
            mOut += "    ; a command cut off by the end of the file:\n    .bytes " + Hex(code + pos, codeSize - pos) +
                    "\n";
            pos = codeSize;
            break;
        }
        const uint16_t paramBytes = GetU16(code + pos + 2);
        Command(pos, GetU16(code + pos), paramBytes);
        pos += kSnrCommandHeaderSize + paramBytes;
    }
    // The loop stops before codeSize, so definitions at the very end, or any in an empty command
    // area, are printed here and just once.
    Definitions(codeSize);
    // The caller's text is set on success alone; the error returns above leave it as it was.
    text = std::move(mOut);
    return true;
}

void Disassembler::Definitions(uint32_t pos)
{
    auto [first, last] = mInline.equal_range(pos);
    // Directives start with a dot and are indented like commands; label and table 0 definitions
    // stand at the margin.
    for (auto it = first; it != last; ++it) mOut += (it->second[0] == '.' ? "    " : "") + it->second + "\n";
}

// Tells which integers may print as label names. It affects the printed form alone, not how bytes
// are consumed.
bool Disassembler::IsLabelParam(uint16_t opcode, int number, int count) const
{
    switch (opcode) {
    case SNR_JP:
        return number == 1;
    case SNR_ONJP:
        // The first parameter stays a number; each one after it is a label.
        return number >= 2;
    case SNR_IF:
        // A label is expected when the count is 4, 7, 10 and so on, and then just in the last
        // parameter; with 5 or 6 parameters none is printed as a label.
        return count >= 4 && count % 3 == 1 && number == count;
    case SNR_CMPSTR:
        return count == 3 && number == 3;
    default:
        return false;
    }
}

std::string Disassembler::Param(const uint8_t*& p, const uint8_t* end, uint16_t opcode, int number, int count,
                                std::string& note)
{
    const size_t room = static_cast<size_t>(end - p);
    const uint8_t kind = *p;
    // Prints everything from the type byte to the end of the command as hex in angle brackets.
    // Moving p to end makes this the command's last parameter, so there is at most one note per
    // command.
    auto cut = [&](const char* what) {
        note = std::string("parameter ") + std::to_string(number) + " " + what;
        std::string s = "<" + Hex(p, room) + ">";
        p = end;
        return s;
    };
    switch (static_cast<SnrParamType>(kind)) {
    case SnrParamType::Int:
    case SnrParamType::IntVar:
    case SnrParamType::StrVar: {
        if (room < 5) return cut("is cut off by the end of its command");
        const int32_t v = GetI32(p + 1);
        p += 5;
        if (kind == static_cast<uint8_t>(SnrParamType::IntVar)) return "$" + std::to_string(v);
        if (kind == static_cast<uint8_t>(SnrParamType::StrVar)) return "&" + std::to_string(v);
        // The sign is tested before the cast, as a negative value would turn into a large unsigned
        // one. A number without a label stays a number: with 10 labels, 9 prints as L9 but 10 as
        // 10.
        if (v >= 0 && IsLabelParam(opcode, number, count) && static_cast<uint32_t>(v) < mLabelCount)
            return LabelName(static_cast<uint32_t>(v));
        // The first parameter of this command is an index into table 0 and prints as the point's
        // name, such as @P3, if that entry exists.
        if (v >= 0 && opcode == SNR_LPT && number == 1 && static_cast<uint32_t>(v) < mTableSize[0])
            return "@" + PointName(0, static_cast<uint32_t>(v));
        return std::to_string(v);
    }
    case SnrParamType::Text: {
        const void* zero = std::memchr(p + 1, 0, room - 1);
        if (!zero) return cut("is a text without its end");
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (p + 1));
        std::string s = QuoteText(p + 1, n);
        // n counts the text alone; the 2 are the type byte and the closing zero.
        p += n + 2;
        return s;
    }
    case SnrParamType::Expr: {
        std::string s = "[";
        const uint8_t* q = p + 1;
        for (;; q += kSnrExprPairSize) {
            // Checked before each pair is read. On a cut, the words gathered so far are dropped
            // and the whole parameter is printed as hex instead.
            if (static_cast<size_t>(end - q) < kSnrExprPairSize) return cut("is an expression without its end");
            const int32_t op = GetI32(q), operand = GetI32(q + 4);
            // The usual End with operand 0 is shown by the closing bracket alone; an End with
            // another operand has to be spelled out below to keep its value.
            if (op == static_cast<int32_t>(SnrExprOp::End) && operand == 0) break;
            if (s.size() > 1) s += ' ';
            if (op == static_cast<int32_t>(SnrExprOp::Push)) {
                s += std::to_string(operand);
            } else if (op == static_cast<int32_t>(SnrExprOp::PushVar)) {
                s += "$" + std::to_string(operand);
            } else if (op >= static_cast<int32_t>(SnrExprOp::Add) && op <= static_cast<int32_t>(SnrExprOp::Mod) &&
                       operand == 0) {
                // The index relies on Add to Mod having consecutive values in the order of these
                // signs. An operator with a nonzero operand goes to the number form, which keeps
                // the operand.
                s += "+-*/%"[op - static_cast<int32_t>(SnrExprOp::Add)];
            } else {
                // The general form is op:operand in decimal. An End printed this way also closes
                // the expression, so the loop must stop here too.
                s += std::to_string(op) + ":" + std::to_string(operand);
                if (op == static_cast<int32_t>(SnrExprOp::End)) break;
            }
        }
        // Both ways out of the loop leave q on the End pair, which is stepped over here.
        p = q + kSnrExprPairSize;
        return s + "]";
    }
    default:
        ++p;
        // Just the type byte is consumed, so a type of 200 prints as ?200 and the byte after it is
        // read as the next parameter's type.
        return "?" + std::to_string(kind);
    }
}

void Disassembler::Command(uint32_t pos, uint16_t opcode, uint16_t paramBytes)
{
    // The caller has checked that the header and paramBytes fit in the file, so begin and end stay
    // inside the image.
    const uint8_t* begin = mImage + mCodeStart + pos + kSnrCommandHeaderSize;
    const uint8_t* end = begin + paramBytes;
    // The parameter count first: which parameters are labels depends on it (IF).
    int count = 0;
    for (const uint8_t* p = begin; p < end; ++count) p += ParamSize(p, end);
    const char* name = opcode == SNR_SETUP ? "SETUP" : SnrOpcodeName(opcode);
    // An opcode without a name prints as its decimal number, such as OP500, so the command is
    // kept.
    std::string line = "    " + (name ? std::string(name) : "OP" + std::to_string(opcode));
    std::string note;
    int number = 0;
    for (const uint8_t* p = begin; p < end;) {
        // number is still 0 before the first parameter, which gives a space after the name and
        // commas from then on.
        line += number ? ", " : " ";
        line += Param(p, end, opcode, ++number, count, note);
    }
    // The note follows a semicolon, which makes it a comment in the text form, and it stands last
    // so that it hides no parameter.
    if (!note.empty()) line += "  ; " + note;
    mOut += line + "\n";
}

}  // namespace

bool DisassembleScenario(std::string_view image, bool scrambled, std::string& text, std::string& error)
{
    // The view's bytes are not copied, so they must stay valid until Run returns.
    Disassembler d(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    return d.Run(scrambled, text, error);
}

std::string SnrShortFileMessage(size_t size)
{
    // The message names no file; snr-dump puts the file name in front.
    return "the file is " + std::to_string(size) + " bytes long, shorter than a scenario file's header (" +
           std::to_string(kSnrHeaderSize) + " bytes)";
}
