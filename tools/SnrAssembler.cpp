// The scenario assembler: the text form of docs/scenario-text.md to a compiled scenario file.
// One pass writes the command area and notes where names are used; names are resolved once every
// definition is known, since parameter sizes never depend on them.
#include "tools/SnrAssembler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "platform/Encoding.h"
#include "scenario/SnrFormat.h"
#include "scenario/SnrOpcodes.h"

namespace {

// Turns scenario text into one image: a header, the offset tables of labels and load points, then
// the command area. Run feeds single lines to Statement, which records definitions and passes the
// rest to Command or Directive; these append to mCode and share the cursor mPos in mLine. A name
// used as a value leaves a zero placeholder and a Fixup. Resolve must come last: it numbers the
// definitions, patches the placeholders and builds the image. Fail stores a message with the line
// number, and the first failure ends the run. An Assembler serves one text, since nothing resets
// its state.
void PutU16(std::string& out, size_t at, uint16_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

// Writes the low byte first into four bytes that must already exist: 0x01020304 is stored as 04 03
// 02 01. Resolve relies on this to patch placeholders in place.
void PutU32(std::string& out, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

void AppendU32(std::string& out, uint32_t v)
{
    out.append(4, '\0');
    PutU32(out, out.size() - 4, v);
}

// '\r' counts as a space, so lines that end in CR LF need no handling of their own.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as letters, so names may hold characters outside ASCII. Run has checked
// the line as UTF-8 by then.
bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<uint8_t>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Gives -1 for any other character; ReadNumber takes that as the end of the digits, the readers of
// byte pairs as an error.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        // n becomes the number of continuation bytes and cp starts with the payload bits of the
        // lead byte. C0 and C1 are left out because they could only begin overlong forms, F5 and
        // above because they would exceed U+10FFFF.
        const auto b = static_cast<unsigned char>(text[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // The lead byte and its n continuation bytes must all fit: a two-byte lead (n = 1) as the
        // last byte leaves a remainder of 1 and is refused.
        if (text.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, and ED A0
        // 80 decodes to the surrogate 0xD800.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Folds only a to z; all other bytes must be equal, so the result does not depend on a locale.
bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// One expression step; a step that pushes a name gets its number when names are resolved.
struct ExprStep {
    // A plain number and not an SnrExprOp, because the bracket form may write op numbers that the
    // enum does not have.
    int32_t op = 0;
    int32_t operand = 0;
    std::string name;  // empty: operand as given
    bool loadPoint = false;
};

// A placeholder in mCode that Resolve overwrites with the number of the name. It is kept as an
// offset because mCode still grows and may move; line lets a late error point to the place of use.
struct Fixup {
    size_t at;  // of the i32 in the command area
    std::string name;
    bool loadPoint;
    int line;
};

struct Definition {
    std::string name;
    int table;  // -1: a label
    // Taken from mCode.size() it counts from the start of the command area; an offset given by a
    // directive is stored as written.
    uint64_t offset;
    int line;
};

// mLine is a view into the caller's text, which must therefore stay alive during Run. A parsing
// method that succeeds leaves mPos just behind what it read.
class Assembler {
public:
    bool Run(std::string_view text, SnrAssembly& result, std::string& error);

private:
    bool Statement();
    bool Command();
    bool Directive();
    bool Param();
    bool TextParam();
    bool InfixParam();
    bool PostfixParam();
    bool RawParam(std::string& out, char close);
    bool EmitExpr(const std::vector<ExprStep>& steps, bool addEnd);
    bool Sum(std::vector<ExprStep>& out);
    bool Product(std::vector<ExprStep>& out);
    bool Unary(std::vector<ExprStep>& out);
    bool Primary(std::vector<ExprStep>& out);
    bool Define(const std::string& name, int table, std::optional<uint64_t> offset);
    bool Resolve(std::string& image);

    void SkipSpace()
    {
        while (mPos < mLine.size() && IsSpace(mLine[mPos])) ++mPos;
    }
    // Moves mPos over blanks before it tests. ';' starts a comment, so the rest of the line counts
    // as absent; TextParam reads characters without this call, which is why a quoted text may
    // contain ';'.
    bool AtEnd()
    {
        SkipSpace();
        return mPos >= mLine.size() || mLine[mPos] == ';';
    }
    // Gives '\0' past the end, so callers can compare without a range test of their own.
    char Peek() const { return mPos < mLine.size() ? mLine[mPos] : '\0'; }
    bool ReadName(std::string& name);
    bool ReadNumber(int64_t& value);
    bool ReadI32(int32_t& value, const char* what);
    // Returns false so that callers can write return Fail(...). A later call replaces the message,
    // which lets a caller put a more specific text over the one from ReadNumber.
    bool Fail(const std::string& message)
    {
        mError = std::to_string(mLineNo) + ": " + message;
        return false;
    }
    void Warn(const std::string& message) { mWarnings.push_back(std::to_string(mLineNo) + ": " + message); }

    // Parentheses inside one expression, at most kMaxNesting deep.
    static constexpr int kMaxNesting = 256;
    int mNesting = 0;

    std::string_view mLine;
    size_t mPos = 0;
    int mLineNo = 0;
    std::string mError;
    std::vector<std::string> mWarnings;
    std::string mCode;  // the command area
    std::vector<Fixup> mFixups;
    std::vector<Definition> mDefs;
    // Load points of all tables share one set of names, so the same name in two tables is a
    // duplicate. A label and a load point may have the same name.
    std::map<std::string, size_t> mLabelNames, mPointNames;  // name -> index in mDefs
    std::vector<std::pair<std::string, int>> mLabelOrder;    // (name, line) of .labels
    std::vector<std::pair<std::string, int>> mTableOrder[kSnrTableCount];
    bool mScramble = false;
};

// Leaves mPos and name untouched when no name starts here, so a caller can go on to try another
// form.
bool Assembler::ReadName(std::string& name)
{
    if (!IsNameStart(Peek())) return false;
    const size_t start = mPos;
    while (mPos < mLine.size() && IsNameChar(mLine[mPos])) ++mPos;
    name.assign(mLine.substr(start, mPos - start));
    return true;
}

// A number, optionally signed, decimal or 0x hexadecimal, up to 2^32 - 1 in magnitude.
bool Assembler::ReadNumber(int64_t& value)
{
    const size_t start = mPos;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
        negative = Peek() == '-';
        ++mPos;
    }
    int base = 10;
    if (Peek() == '0' && mPos + 1 < mLine.size() && (mLine[mPos + 1] == 'x' || mLine[mPos + 1] == 'X')) {
        base = 16;
        mPos += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; mPos < mLine.size(); ++mPos, ++digits) {
        const int d = HexDigit(mLine[mPos]);
        if (d < 0 || d >= base) break;
        v = v * base + d;
        // Tested after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // the 64-bit value cannot overflow.
        if (v > 0xFFFFFFFFull) {
            // Quote the whole number, not the digits read so far.
            size_t end = mPos;
            while (end < mLine.size() && HexDigit(mLine[end]) >= 0 && HexDigit(mLine[end]) < base) ++end;
            return Fail("number out of range (at most 32 bits): " + std::string(mLine.substr(start, end - start)));
        }
    }
    // A name character right behind the digits spoils the number: 12ab is refused, not read as 12
    // and a name. A bare 0x fails because no digit follows.
    if (digits == 0 || IsNameChar(Peek())) {
        mPos = start;
        return Fail("not a number: " + std::string(mLine.substr(start, 12)));
    }
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// A number as stored: -2^31 .. 2^32-1, values above 2^31-1 wrapping to negative ones.
bool Assembler::ReadI32(int32_t& value, const char* what)
{
    int64_t v = 0;
    if (!ReadNumber(v)) return false;
    // ReadNumber already caps the top, so only the low side needs a test. In the conversion below
    // 4294967295 becomes -1 and 2147483648 becomes -2147483648.
    if (v < INT32_MIN) return Fail(std::string(what) + " out of range: " + std::to_string(v));
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool Assembler::Run(std::string_view text, SnrAssembly& result, std::string& error)
{
    // A byte order mark would otherwise be read as the start of a name on the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t start = 0;
    // With <= the piece after the last line break is handled too, even when it is empty; Statement
    // accepts an empty line. After it, start is past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        mLine = text.substr(start, end - start);
        mPos = 0;
        ++mLineNo;
        if (!IsUtf8(mLine)) {
            Fail("the line is not UTF-8 text (scenario texts are written in UTF-8; Shift-JIS is made from it)");
            error = mError;
            return false;
        }
        if (!Statement()) {
            error = mError;
            return false;
        }
        start = end + 1;
    }
    // Runs after the last line, so a name may be used before the line that defines it. Warnings
    // are handed over only on success.
    if (!Resolve(result.image)) {
        error = mError;
        return false;
    }
    result.scramble = mScramble;
    result.warnings = std::move(mWarnings);
    return true;
}

bool Assembler::Statement()
{
    // Definitions first, any number of them.
    while (!AtEnd()) {
        // A definition needs its colon directly behind the name. Anything else puts mPos back, so
        // that the word is read again as a command, a directive or an error.
        const size_t save = mPos;
        std::string name;
        const bool point = Peek() == '@';
        if (point) ++mPos;
        if (ReadName(name) && Peek() == ':') {
            ++mPos;
            // @name: always means table 0; the other tables need .loadpoint. Without an offset,
            // Define takes mCode.size(), which is where the next command will start, even if that
            // is some lines further down.
            if (!Define(name, point ? 0 : -1, std::nullopt)) return false;
            continue;
        }
        mPos = save;
        break;
    }
    if (AtEnd()) return true;
    if (Peek() == '.') return Directive();
    return Command();
}

bool Assembler::Define(const std::string& name, int table, std::optional<uint64_t> offset)
{
    std::map<std::string, size_t>& names = table < 0 ? mLabelNames : mPointNames;
    auto it = names.find(name);
    if (it != names.end())
        return Fail(std::string(table < 0 ? "label " : "load point ") + name + " is defined twice (first on line " +
                    std::to_string(mDefs[it->second].line) + ")");
    names[name] = mDefs.size();
    mDefs.push_back(Definition{name, table, offset ? *offset : mCode.size(), mLineNo});
    return true;
}

// Takes SETUP, OP with a decimal number, or a name that SnrOpcodeByName knows. The header is first
// written as zeros, because the size of the parameters is known only once they are all in mCode;
// the opcode at +0 and the size at +2 are filled in at the end.
bool Assembler::Command()
{
    std::string name;
    const size_t nameAt = mPos;
    if (!ReadName(name)) return Fail("expected a command, a definition (name:) or a directive (.name)");
    uint16_t opcode = 0;
    if (SameNoCase(name, "SETUP")) {
        opcode = SNR_SETUP;
    } else if (name.size() > 2 && SameNoCase(name.substr(0, 2), "OP") &&
               name.find_first_not_of("0123456789", 2) == std::string::npos) {
        // At most six digits are converted, so stoul cannot overflow, and more than five are
        // refused by length. OP65535 passes; OP65536 and OP000012 do not.
        const unsigned long v = std::stoul(name.substr(2, 6));
        if (name.size() > 7 || v > 0xFFFF) return Fail("opcode out of range: " + name);
        opcode = static_cast<uint16_t>(v);
    } else if (!SnrOpcodeByName(name, opcode)) {
        mPos = nameAt;
        return Fail("unknown command " + name);
    }
    // AtEnd has moved mPos over any blanks, so the character before mPos tells whether there were
    // some. A comment may touch the name.
    if (!AtEnd() && !IsSpace(mLine[mPos - 1])) return Fail("expected a space after the command " + name);

    const size_t start = mCode.size();
    mCode.append(kSnrCommandHeaderSize, '\0');
    while (!AtEnd()) {
        if (!Param()) return false;
        // Must be noted before SkipSpace moves on. 1,2 and 1 , 2 and 1 2 are all accepted, while
        // two parameters that touch, such as "a""b", are refused.
        const bool spaced = mPos < mLine.size() && IsSpace(mLine[mPos]);
        SkipSpace();
        if (Peek() == ',') {
            ++mPos;
            if (AtEnd()) return Fail("a parameter is missing after ','");
        } else if (!spaced && !AtEnd()) {
            return Fail("expected ',' or a space between parameters");
        }
    }
    // The size field has 16 bits and does not count the header, so the header is subtracted before
    // the range test.
    const size_t paramBytes = mCode.size() - start - kSnrCommandHeaderSize;
    if (paramBytes > 0xFFFF)
        return Fail("the parameters of " + name + " take " + std::to_string(paramBytes) + " bytes; at most 65535 fit");
    PutU16(mCode, start, opcode);
    PutU16(mCode, start + 2, static_cast<uint16_t>(paramBytes));
    return true;
}

// The first character picks the form. Numbers, variables and names take five bytes, a kind byte
// and a 32-bit value; for names the value is 0 until Resolve patches it.
bool Assembler::Param()
{
    const char c = Peek();
    auto emitI32 = [this](SnrParamType kind, int32_t v) {
        mCode += static_cast<char>(kind);
        AppendU32(mCode, static_cast<uint32_t>(v));
    };
    int32_t v = 0;
    std::string name;
    switch (c) {
    case '"':
        return TextParam();
    case '(':
        return InfixParam();
    case '[':
        return PostfixParam();
    // The bytes go out exactly as given, with no kind byte put before them.
    case '<': {
        ++mPos;
        std::string bytes;
        if (!RawParam(bytes, '>')) return false;
        mCode += bytes;
        return true;
    }
    case '$':
        ++mPos;
        if (!ReadI32(v, "variable")) return false;
        emitI32(SnrParamType::IntVar, v);
        return true;
    case '&':
        ++mPos;
        if (!ReadI32(v, "string variable")) return false;
        emitI32(SnrParamType::StrVar, v);
        return true;
    case '?': {
        ++mPos;
        int64_t kind = 0;
        if (!ReadNumber(kind)) return false;
        // Only the kind byte is written, with no value behind it, and the kinds 1 to 5 are
        // refused.
        if (kind < 0 || kind > 255 || (kind >= 1 && kind <= 5))
            return Fail("?K takes a kind byte the reader does not know: 0 or 6 to 255");
        mCode += static_cast<char>(kind);
        return true;
    }
    case '@':
        ++mPos;
        if (!ReadName(name)) return Fail("expected a load-point name after '@'");
        // The + 1 skips the kind byte that emitI32 is about to append, so the fixup points at the
        // value. That is why it has to be recorded before the call.
        mFixups.push_back(Fixup{mCode.size() + 1, name, true, mLineNo});
        emitI32(SnrParamType::Int, 0);
        return true;
    default:
        break;
    }
    if (IsDigit(c) || c == '-' || c == '+') {
        if (!ReadI32(v, "number")) return false;
        emitI32(SnrParamType::Int, v);
        return true;
    }
    // A bare word refers to a label; a load point needs the '@'.
    if (ReadName(name)) {
        mFixups.push_back(Fixup{mCode.size() + 1, name, false, mLineNo});
        emitI32(SnrParamType::Int, 0);
        return true;
    }
    return Fail(std::string("unexpected '") + c + "'");
}

// body collects finished bytes, run the UTF-8 characters still to be converted. run must be
// flushed before anything else goes into body, or the text would come out in the wrong order.
// Converting whole runs also keeps the bytes of one character together.
bool Assembler::TextParam()
{
    ++mPos;  // the opening quote
    std::string body, run;
    auto flush = [&]() {
        if (run.empty()) return true;
        std::optional<std::string> sjis = platform::Utf8ToSjis(run);
        if (!sjis) return Fail("the text has a character without a Shift-JIS form: " + run);
        body += *sjis;
        run.clear();
        return true;
    };
    for (;;) {
        // A text must close on its own line; the '\r' of a CR LF ending counts as the end of the
        // line here.
        if (mPos >= mLine.size() || mLine[mPos] == '\r') return Fail("text without its closing '\"'");
        const char c = mLine[mPos++];
        if (c == '"') break;
        // A plain '&' is doubled in the stored text, because a single one introduces a reference.
        // &{4} stores the escape byte, a low byte of 5 and then the high byte.
        if (c == '&') {
            if (!flush()) return false;
            if (Peek() == '{') {
                ++mPos;
                int64_t n = -1;
                if (!ReadNumber(n) || Peek() != '}') return Fail("expected &{N} with N a string variable");
                ++mPos;
                // The reference's low byte is n + 1: it may be neither 0 (the text's end) nor '&' (which
                // would read as "&&"), so variables 37 and 255 cannot be referred to from a text.
                if (n < 0 || n > 254 || n + 1 == kSnrTextEscape)
                    return Fail("&{" + std::to_string(n) +
                                "}: a text can refer to string variables 0 to 254 but 37"
                                " (use a StrVar parameter &" +
                                std::to_string(n) + " instead)");
                const uint16_t reference = static_cast<uint16_t>(kSnrTextRefBit | (n + 1));
                body += static_cast<char>(kSnrTextEscape);
                body += static_cast<char>(reference & 0xFF);
                body += static_cast<char>(reference >> 8);
            } else {
                body += "&&";
            }
            continue;
        }
        if (c != '\\') {
            run += c;
            continue;
        }
        if (!flush()) return false;
        // For a backslash at the very end of the line Peek gives '\0', which ends in the default
        // case as an unknown escape.
        const char e = Peek();
        ++mPos;
        switch (e) {
        case '"':
            body += '"';
            break;
        case '\\':
            body += '\\';
            break;
        case '&':
            body += "&&";
            break;
        case 'n':
            body += '\n';
            break;
        case 't':
            body += '\t';
            break;
        // The byte goes into body without conversion, so \x82\xA0 writes one Shift-JIS character
        // byte by byte.
        case 'x': {
            const int hi = mPos < mLine.size() ? HexDigit(mLine[mPos]) : -1;
            const int lo = mPos + 1 < mLine.size() ? HexDigit(mLine[mPos + 1]) : -1;
            if (hi < 0 || lo < 0) return Fail("\\x takes two hexadecimal digits");
            if (hi == 0 && lo == 0) return Fail("a text cannot hold the byte 00 (it ends the text)");
            body += static_cast<char>(hi * 16 + lo);
            mPos += 2;
            break;
        }
        default:
            return Fail(std::string("unknown escape \\") + e + " in a text");
        }
    }
    if (!flush()) return false;
    // Covers a zero byte that stood in the line itself; \x00 has been refused above.
    if (body.find('\0') != std::string::npos) return Fail("a text cannot hold the byte 00 (it ends the text)");
    mCode += static_cast<char>(SnrParamType::Text);
    mCode += body;
    mCode += '\0';
    return true;
}

// close is '>' for a parameter, and '\0' for .bytes, which runs to the end of the line or a
// comment. Blanks may stand between pairs but not inside one: 0A 1B and 0A1B give the same two
// bytes, 0 A fails. Before a '>' a ';' is an error, not a comment.
bool Assembler::RawParam(std::string& out, char close)
{
    for (;;) {
        SkipSpace();
        if (close && Peek() == close) {
            ++mPos;
            return true;
        }
        if (!close && AtEnd()) return true;
        const int hi = HexDigit(Peek());
        const int lo = mPos + 1 < mLine.size() ? HexDigit(mLine[mPos + 1]) : -1;
        if (hi < 0 || lo < 0)
            return Fail(close ? "expected hexadecimal byte pairs up to '>'" : "expected hexadecimal byte pairs");
        out += static_cast<char>(hi * 16 + lo);
        mPos += 2;
    }
}

// Each step takes eight bytes, the op and then the operand. Callers pass addEnd as false when
// their steps already finish with an end pair.
bool Assembler::EmitExpr(const std::vector<ExprStep>& steps, bool addEnd)
{
    mCode += static_cast<char>(SnrParamType::Expr);
    for (const ExprStep& s : steps) {
        AppendU32(mCode, static_cast<uint32_t>(s.op));
        // Recorded between the two appends, when mCode.size() is exactly the position of the
        // operand.
        if (!s.name.empty()) mFixups.push_back(Fixup{mCode.size(), s.name, s.loadPoint, mLineNo});
        AppendU32(mCode, static_cast<uint32_t>(s.operand));
    }
    if (addEnd) {
        AppendU32(mCode, static_cast<uint32_t>(SnrExprOp::End));
        AppendU32(mCode, 0);
    }
    return true;
}

// Infix: Sum := Product {(+|-) Product}; Product := Unary {(*|/|%) Unary}; Unary := -Unary | Primary.
bool Assembler::InfixParam()
{
    ++mPos;
    mNesting = 1;  // the parameter's own parentheses
    // The parser methods fill this in postfix order: (2+3*4) becomes push 2, push 3, push 4,
    // multiply, add.
    std::vector<ExprStep> steps;
    if (!Sum(steps)) return false;
    SkipSpace();
    if (Peek() != ')') return Fail("expected ')' at the end of the expression");
    ++mPos;
    int depth = 0, most = 0;
    // Replays the use of the stack: a push adds a value, an operator takes two and leaves one, so
    // 2+3*4 peaks at 3. The infix parser produces only pushes and the five operators, so comparing
    // with PushVar is enough to tell them apart.
    for (const ExprStep& s : steps) {
        depth += s.op <= static_cast<int32_t>(SnrExprOp::PushVar) ? 1 : -1;
        if (depth > most) most = depth;
    }
    if (most > kSnrExprStackSize)
        return Fail("the expression holds " + std::to_string(most) + " values at once; at most 50 fit");
    return EmitExpr(steps, true);
}

// The loop groups operators of equal rank from the left: 10-3-2 becomes 10 3 - 2 -, which is 5. An
// operator is appended only after its right operand, as postfix order needs.
bool Assembler::Sum(std::vector<ExprStep>& out)
{
    if (!Product(out)) return false;
    for (;;) {
        SkipSpace();
        const char c = Peek();
        if (c != '+' && c != '-') return true;
        ++mPos;
        if (!Product(out)) return false;
        out.push_back(ExprStep{static_cast<int32_t>(c == '+' ? SnrExprOp::Add : SnrExprOp::Sub), 0, {}, false});
    }
}

// Works like Sum one level further in, so *, / and % are appended before the + or - around them
// and bind tighter.
bool Assembler::Product(std::vector<ExprStep>& out)
{
    if (!Unary(out)) return false;
    for (;;) {
        SkipSpace();
        const char c = Peek();
        SnrExprOp op;
        if (c == '*')
            op = SnrExprOp::Mul;
        else if (c == '/')
            op = SnrExprOp::Div;
        else if (c == '%')
            op = SnrExprOp::Mod;
        else
            return true;
        ++mPos;
        if (!Unary(out)) return false;
        out.push_back(ExprStep{static_cast<int32_t>(op), 0, {}, false});
    }
}

// A run of signs is read in one pass, so that any number of them costs time in proportion and no
// stack: each '-' is 0 - operand (n of them: n pushes of 0 before the operand, n subtractions
// after it), and a plain number takes its signs at once.
bool Assembler::Unary(std::vector<ExprStep>& out)
{
    size_t minus = 0;
    for (;;) {
        SkipSpace();
        if (Peek() == '-') {
            ++minus;
        } else if (Peek() != '+') {
            break;
        }
        ++mPos;
    }
    // Remembers where the steps of the operand begin, since the zeros for the signs have to go in
    // front of them.
    const size_t start = out.size();
    if (!Primary(out)) return false;
    if (minus == 0) return true;
    ExprStep& first = out[start];
    // Folds the signs into a single pushed number, also one in parentheses: -(3) becomes push -3.
    // A name is excluded because its operand is a placeholder; a sign applied to it now would be
    // lost when Resolve writes the number.
    if (out.size() == start + 1 && first.op == static_cast<int32_t>(SnrExprOp::Push) && first.name.empty()) {
        // Signs cancel in pairs, so only an odd count matters. Unsigned arithmetic keeps the
        // negation of -2147483648 defined.
        if (minus % 2 != 0) first.operand = static_cast<int32_t>(0u - static_cast<uint32_t>(first.operand));
        return true;
    }
    // --$5 becomes 0 0 $5 - -, that is 0 - (0 - $5). The insertion may move the steps, so first
    // must not be used from here on. The zeros count towards the stack limit that InfixParam tests
    // later.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), minus,
               ExprStep{static_cast<int32_t>(SnrExprOp::Push), 0, {}, false});
    out.insert(out.end(), minus, ExprStep{static_cast<int32_t>(SnrExprOp::Sub), 0, {}, false});
    return true;
}

// Unary has already taken the signs, so a number starts with a digit here. Numbers, variables and
// names add one step; parentheses add all the steps of the Sum inside.
bool Assembler::Primary(std::vector<ExprStep>& out)
{
    SkipSpace();
    const char c = Peek();
    std::string name;
    int32_t v = 0;
    if (c == '(') {
        // Each level of parentheses is a level of recursion.
        if (++mNesting > kMaxNesting)
            return Fail("parentheses nest more than " + std::to_string(kMaxNesting) + " deep in the expression");
        ++mPos;
        if (!Sum(out)) return false;
        SkipSpace();
        if (Peek() != ')') return Fail("expected ')'");
        ++mPos;
        // Gives the level back, so groups that stand side by side do not add up and only real
        // depth counts against the limit.
        --mNesting;
        return true;
    }
    if (c == '$') {
        ++mPos;
        if (!ReadI32(v, "variable")) return false;
        out.push_back(ExprStep{static_cast<int32_t>(SnrExprOp::PushVar), v, {}, false});
        return true;
    }
    if (c == '@') {
        ++mPos;
        if (!ReadName(name)) return Fail("expected a load-point name after '@'");
        out.push_back(ExprStep{static_cast<int32_t>(SnrExprOp::Push), 0, name, true});
        return true;
    }
    if (IsDigit(c)) {
        if (!ReadI32(v, "number")) return false;
        out.push_back(ExprStep{static_cast<int32_t>(SnrExprOp::Push), v, {}, false});
        return true;
    }
    if (ReadName(name)) {
        out.push_back(ExprStep{static_cast<int32_t>(SnrExprOp::Push), 0, name, false});
        return true;
    }
    return Fail(c ? std::string("unexpected '") + c + "' in the expression" : "the expression is cut off");
}

// Takes the steps in the order they are stored, separated by blanks or commas. Wrong stack use or
// an unknown op earns just a warning and the steps are written as given, whereas InfixParam
// refuses an expression that holds too many values.
bool Assembler::PostfixParam()
{
    ++mPos;
    std::vector<ExprStep> steps;
    bool ended = false;
    int depth = 0;
    bool faulty = false;
    for (;;) {
        while (mPos < mLine.size() && (IsSpace(mLine[mPos]) || mLine[mPos] == ',')) ++mPos;
        if (Peek() == ']') {
            ++mPos;
            break;
        }
        if (ended) return Fail("nothing may follow the end pair -1:N of an expression");
        // The extent of the item is found first, then mPos returns to start and the reader for its
        // form must stop exactly at end. This refuses items such as $3$4, where the reader stops
        // early.
        const size_t start = mPos;
        while (mPos < mLine.size() && !IsSpace(mLine[mPos]) && mLine[mPos] != ',' && mLine[mPos] != ']') ++mPos;
        if (start == mPos) return Fail("expected ']' at the end of the expression");
        const std::string_view item = mLine.substr(start, mPos - start);
        const size_t end = mPos;
        ExprStep step;
        static const char kOps[] = "+-*/%";
        // Only a sign that stands alone is an operator; -5 is a number.
        const char* op = item.size() == 1 ? std::strchr(kOps, item[0]) : nullptr;
        mPos = start;
        if (op) {
            // The index in kOps is added to Add, so the string must keep the order of the enum:
            // '%' has index 4 and becomes Add + 4.
            step.op = static_cast<int32_t>(SnrExprOp::Add) + static_cast<int32_t>(op - kOps);
            mPos = end;
        } else if (item.find(':') != std::string_view::npos) {
            // This form can write any op number, known or not. With the end op it also keeps the
            // operand, and only the closing ']' may follow.
            if (!ReadI32(step.op, "op") || Peek() != ':') return Fail("expected OP:OPERAND");
            ++mPos;
            if (!ReadI32(step.operand, "operand")) return false;
            ended = step.op == static_cast<int32_t>(SnrExprOp::End);
        } else if (item[0] == '$') {
            ++mPos;
            step.op = static_cast<int32_t>(SnrExprOp::PushVar);
            if (!ReadI32(step.operand, "variable")) return false;
        } else if (item[0] == '@') {
            ++mPos;
            if (!ReadName(step.name)) return Fail("expected a load-point name after '@'");
            step.loadPoint = true;
        } else if (IsDigit(item[0]) || item[0] == '-' || item[0] == '+') {
            if (!ReadI32(step.operand, "number")) return false;
        } else if (!ReadName(step.name)) {
            return Fail("unexpected '" + std::string(item) + "' in the expression");
        }
        if (mPos != end) return Fail("unexpected '" + std::string(item) + "' in the expression");
        if (step.op == static_cast<int32_t>(SnrExprOp::Push) || step.op == static_cast<int32_t>(SnrExprOp::PushVar)) {
            if (++depth > kSnrExprStackSize) faulty = true;
        } else if (step.op >= static_cast<int32_t>(SnrExprOp::Add) && step.op <= static_cast<int32_t>(SnrExprOp::Mod)) {
            // An operator needs two values and leaves one: for 1 2 + the depth goes 1, 2, 1.
            if (depth < 2) faulty = true;
            --depth;
        } else if (!ended) {
            faulty = true;
        }
        steps.push_back(step);
    }
    // An empty expression ends at depth 0 and is warned about too. Values left over are not: [1 2]
    // ends at depth 2 without a warning.
    if (faulty || depth < 1)
        Warn(
            "the expression pops more values than it pushed, holds more than 50, or has an unknown op: "
            "the game reads it as 0");
    return EmitExpr(steps, !ended);
}

bool Assembler::Directive()
{
    ++mPos;
    std::string name;
    if (!ReadName(name)) return Fail("expected a directive after '.'");
    auto readTable = [this](int& table) {
        SkipSpace();
        int64_t t = -1;
        if (!ReadNumber(t)) return false;
        if (t < 0 || t >= kSnrTableCount) return Fail("load-point tables are 0 to 255");
        table = static_cast<int>(t);
        return true;
    };
    // Leaves offset empty when the line ends here. .label takes that as an error, .loadpoint as
    // the position of the next command.
    auto readOffset = [this](std::optional<uint64_t>& offset) {
        if (AtEnd()) return true;
        int64_t v = -1;
        if (!ReadNumber(v)) return false;
        if (v < 0) return Fail("an offset cannot be negative");
        offset = static_cast<uint64_t>(v);
        return true;
    };
    int table = 0;
    std::string item;
    std::optional<uint64_t> offset;
    if (name == "scramble") {
        // Only sets a flag for the caller; the image is built the same way with or without it.
        mScramble = true;
    } else if (name == "labels" || name == "loadpoints") {
        const bool labels = name == "labels";
        if (!labels && !readTable(table)) return false;
        // The names are stored unchecked with their line, so a list may come before the
        // definitions it orders. Further lists of the same kind and table continue the first.
        while (!AtEnd()) {
            if (!ReadName(item)) return Fail("expected names after ." + name);
            (labels ? mLabelOrder : mTableOrder[table]).emplace_back(item, mLineNo);
        }
    } else if (name == "label") {
        SkipSpace();
        if (!ReadName(item)) return Fail("expected .label NAME OFFSET");
        SkipSpace();
        if (!readOffset(offset)) return false;
        if (!offset) return Fail("expected .label NAME OFFSET (a label at the next command is written NAME:)");
        if (!Define(item, -1, offset)) return false;
    } else if (name == "loadpoint") {
        if (!readTable(table)) return false;
        SkipSpace();
        if (!ReadName(item)) return Fail("expected .loadpoint TABLE NAME [OFFSET]");
        SkipSpace();
        if (!readOffset(offset) || !Define(item, table, offset)) return false;
    } else if (name == "bytes") {
        std::string bytes;
        if (!RawParam(bytes, '\0')) return false;
        // The bytes join the command area without a command header, and definitions after them lie
        // further on by their length.
        mCode += bytes;
    } else {
        return Fail("unknown directive ." + name);
    }
    if (!AtEnd()) return Fail("unexpected text after ." + name);
    return true;
}

// Works in a fixed order: number the definitions, patch mCode, test the total size, build the
// image. image is touched only after the last test, so a failure leaves it as it was.
bool Assembler::Resolve(std::string& image)
{
    // Numbers: the names listed by .labels / .loadpoints first, then the rest in definition order.
    std::vector<std::vector<size_t>> numbered(kSnrTableCount + 1);  // [0] labels, [1 + t] table t
    std::vector<bool> placed(mDefs.size(), false);
    auto list = [&](const std::vector<std::pair<std::string, int>>& order, int table) {
        const std::map<std::string, size_t>& names = table < 0 ? mLabelNames : mPointNames;
        for (const auto& [name, line] : order) {
            // Fail prints mLineNo, which by now stands at the last line of the text, so it is set
            // to the line of the list first.
            mLineNo = line;
            auto it = names.find(name);
            if (it == names.end() || mDefs[it->second].table != table)
                return Fail(name + (table < 0 ? " is not a label" : " is not a load point of that table"));
            if (placed[it->second]) return Fail(name + " is listed twice");
            placed[it->second] = true;
            // Labels have table -1, so the + 1 puts them in group 0 and load points of table t in
            // group 1 + t.
            numbered[table + 1].push_back(it->second);
        }
        return true;
    };
    if (!list(mLabelOrder, -1)) return false;
    for (int t = 0; t < kSnrTableCount; ++t)
        if (!list(mTableOrder[t], t)) return false;
    // With A, B and C defined in that order and .labels C, the numbers are C 0, A 1 and B 2.
    for (size_t d = 0; d < mDefs.size(); ++d)
        if (!placed[d]) numbered[mDefs[d].table + 1].push_back(d);

    std::vector<uint32_t> number(mDefs.size(), 0);
    uint64_t entries = 0;
    for (const std::vector<size_t>& group : numbered) {
        // Numbers start at 0 in each group, so load points of different tables can have the same
        // number.
        for (size_t n = 0; n < group.size(); ++n) number[group[n]] = static_cast<uint32_t>(n);
        entries += group.size();
    }
    for (const Definition& d : mDefs) {
        // Offsets are kept in 64 bits up to here but stored in 32, so one that does not fit is
        // refused before the cast.
        if (d.offset > 0xFFFFFFFFull) {
            mLineNo = d.line;
            return Fail("offset of " + d.name + " out of range");
        }
    }
    for (const Fixup& f : mFixups) {
        const std::map<std::string, size_t>& names = f.loadPoint ? mPointNames : mLabelNames;
        auto it = names.find(f.name);
        if (it == names.end()) {
            mLineNo = f.line;
            return Fail(std::string(f.loadPoint ? "load point @" : "label ") + f.name + " is not defined");
        }
        // The value written is the number within the group, not the offset. For a load point it
        // does not tell the table.
        PutU32(mCode, f.at, number[it->second]);
    }

    // Summed in 64 bits, four bytes per table entry, and tested before the image is allocated.
    const uint64_t total = kSnrHeaderSize + 4 * entries + mCode.size();
    if (total > 0xFFFFFFFFull) return Fail("the file would exceed 4 GB");
    image.assign(kSnrHeaderSize, '\0');
    std::memcpy(image.data(), kSnrMagic, kSnrMagicSize);
    PutU32(image, kSnrLabelCountOffset, static_cast<uint32_t>(numbered[0].size()));
    for (int t = 0; t < kSnrTableCount; ++t)
        PutU32(image, kSnrTableSizeOffset + 4 * t, static_cast<uint32_t>(numbered[t + 1].size()));
    // The offsets follow the order of the counts in the header: labels, then table 0 upwards.
    // Within a group, entry n belongs to the definition with number n, which is what the patched
    // values refer to.
    for (const std::vector<size_t>& group : numbered)
        for (size_t d : group) AppendU32(image, static_cast<uint32_t>(mDefs[d].offset));
    image += mCode;
    return true;
}

}  // namespace

// Each call uses its own Assembler, so calls do not affect each other. result is cleared first and
// stays empty on failure; error is written only then.
bool AssembleScenario(std::string_view text, SnrAssembly& result, std::string& error)
{
    Assembler assembler;
    result = SnrAssembly{};
    return assembler.Run(text, result, error);
}
