/*
 * Loads one compiled scenario file into memory and walks its commands with a cursor, decoding
 * parameters straight from the image. Read fills the image, the table offsets and mCodeStart, and
 * the jumps rely on the bounds it has checked. CommandAt decides whether a whole command stands at
 * mCursor; CurrentRecord turns that into a byte range, and ParamExtent measures parameters inside
 * it. Values come from GetValueParam and Evaluate, texts from GetStringParam, which reuses mText
 * on later calls. Parameter pointers belong to the command under the cursor, so they must be used
 * before it moves. Save and Load write and restore the name, cursor and stack.
 */
#include "scenario/SnrBuffer.h"

#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "base/LittleEndian.h"
#include "platform/Encoding.h"
#include "scenario/SnrKeyStream.h"
#include "scenario/SnrOpcodes.h"

namespace {

// Two's-complement arithmetic of the expression ops, without undefined behaviour.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// Division truncates toward zero, so -7 / 2 gives -3. INT32_MIN / -1 would be 2147483648, which
// int32_t cannot hold; the wrapped value INT32_MIN is returned without dividing.
int32_t Divide(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (a == INT32_MIN && b == -1) return INT32_MIN;
    return a / b;
}

// The result takes the sign of a: -7 % 2 gives -1. A divisor of -1 is answered without dividing,
// because the remainder is 0 for any a and INT32_MIN % -1 is undefined.
int32_t Remainder(int32_t a, int32_t b)
{
    if (b == 0 || b == -1) return 0;
    return a % b;
}

}  // namespace

CSnrBuffer::CSnrBuffer(CFileJoin* source) : mSource(source) { AddExecLog("CSnrBuffer::CSnrBuffer"); }

CSnrBuffer::~CSnrBuffer()
{
    AddExecLog("CSnrBuffer::~CSnrBuffer");
    Release();
}

// Release alone keeps the variable binding and the last text. This drops them too, so SetVariables
// has to come after it, not before.
bool CSnrBuffer::Initialize()
{
    AddExecLog("CSnrBuffer::Initialize");
    Release();
    std::memset(mText, 0, sizeof mText);
    mVariables = nullptr;
    return true;
}

// Pointers obtained from GetParam or NextParam dangle after this. mReadError is left alone, and so
// are the source and the bound variables, so another Read can follow directly.
void CSnrBuffer::Release()
{
    AddExecLog("CSnrBuffer::Release");
    mImage.reset();
    mSize = 0;
    std::memset(mName, 0, sizeof mName);
    mLabels = mLabelCount = mCodeStart = mCursor = mDepth = 0;
    std::memset(mTables, 0, sizeof mTables);
    std::memset(mTableSize, 0, sizeof mTableSize);
    std::memset(mStack, 0, sizeof mStack);
}

bool CSnrBuffer::Read(const char* name)
{
    AddExecLog("CSnrBuffer::Read");
    // The old file goes before the new name is looked at, so a failed Read leaves none held. mName
    // is zeroed here as well: `name` must not be the pointer this reader's own GetName returned.
    Release();
    auto fail = [this](SnrReadError error) {
        mReadError = error;
        return false;
    };
    if (!name || !*name) return fail(SnrReadError::BadName);
    // Looks at no more than kSnrNameSize bytes. A name that passes leaves at least one zero byte
    // in mName, which Load insists on when it reads the name back.
    const size_t nameLength = strnlen(name, kSnrNameSize);
    if (nameLength >= kSnrNameSize) return fail(SnrReadError::BadName);

    CFileJoin* source = mSource;
    if (!source || !source->Open(name)) return fail(SnrReadError::NotFound);
    const uint32_t size = source->GetSize();
    if (size < kSnrHeaderSize) {
        source->Close();
        return fail(SnrReadError::TooShort);
    }
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
    if (!image) {
        source->Close();
        return fail(SnrReadError::Unreadable);
    }
    uint32_t got = 0;
    // Short reads are accepted and added up; a read of 0 bytes ends the loop, and any shortfall
    // then counts as Unreadable.
    while (got < size) {
        const uint32_t n = source->Read(image.get() + got, size - got);
        if (n == 0) break;
        got += n;
    }
    source->Close();
    if (got != size) return fail(SnrReadError::Unreadable);

    // A plain file is taken as it stands. Otherwise the whole image is unscrambled in place and
    // the magic tested again, so the code below sees plain bytes in both cases.
    if (std::memcmp(image.get(), kSnrMagic, kSnrMagicSize) != 0) {
        SnrScramble(image.get(), size, SnrGameKey());
        if (std::memcmp(image.get(), kSnrMagic, kSnrMagicSize) != 0) return fail(SnrReadError::NotScenario);
    }

    // The label and load-point tables must lie inside the file; counts are summed in 64 bits so that
    // no set of counts can wrap around.
    const uint32_t labelCount = GetU32(image.get() + kSnrLabelCountOffset);
    uint64_t entries = labelCount;
    for (int k = 0; k < kSnrTableCount; ++k) entries += GetU32(image.get() + kSnrTableSizeOffset + 4 * k);
    // With 3 labels and load-point tables of 5 entries in total, the commands start 8 * 4 = 32
    // bytes after the header. A codeStart equal to size passes: the file then has no commands and
    // IsFinish is true at once.
    const uint64_t codeStart = kSnrHeaderSize + 4 * entries;
    if (codeStart > size) return fail(SnrReadError::Damaged);
    mImage = std::move(image);
    mSize = size;
    mLabels = static_cast<uint32_t>(kSnrHeaderSize);
    mLabelCount = labelCount;
    // These 32-bit sums cannot wrap, since codeStart, already known to be at most size, bounds
    // them. The load-point tables follow the labels back to back, so each one starts where the
    // previous one ends.
    uint32_t table = mLabels + 4 * labelCount;
    for (int k = 0; k < kSnrTableCount; ++k) {
        mTables[k] = table;
        mTableSize[k] = GetU32(mImage.get() + kSnrTableSizeOffset + 4 * k);
        table += 4 * mTableSize[k];
    }
    mCodeStart = mCursor = static_cast<uint32_t>(codeStart);
    std::memcpy(mName, name, nameLength);
    mReadError = SnrReadError::None;
    return true;
}

const char* DescribeSnrReadError(SnrReadError error)
{
    AddExecLog("DescribeSnrReadError");
    switch (error) {
    case SnrReadError::None:
        return "no error";
    case SnrReadError::BadName:
        return "the name is empty or 64 bytes or longer";
    case SnrReadError::NotFound:
        return "not found";
    case SnrReadError::Unreadable:
        return "cannot be read";
    case SnrReadError::TooShort:
        return "damaged: shorter than a scenario file's header";
    case SnrReadError::NotScenario:
        return "not a scenario file, or scrambled with another game's key";
    case SnrReadError::Damaged:
        return "damaged: its label and load-point tables run past the end of the file";
    }
    return "unknown error";
}

void CSnrBuffer::SetVariables(const CSnrVariables* variables)
{
    AddExecLog("CSnrBuffer::SetVariables");
    mVariables = variables;
}

// The order of the tests keeps the unsigned subtractions from wrapping: pos is compared with mSize
// before mSize - pos is used, and the header must fit before its size field is read. paramBytes
// may be set even when the result is false, so callers use it only on true.
bool CSnrBuffer::CommandAt(uint32_t pos, uint16_t& paramBytes) const
{
    if (!mImage || pos < mCodeStart || pos > mSize || mSize - pos < kSnrCommandHeaderSize) return false;
    paramBytes = GetU16(mImage.get() + pos + 2);
    return mSize - pos - kSnrCommandHeaderSize >= paramBytes;
}

// Without a whole command both ends are the same pointer, so loops over the record run zero times
// and InRecord refuses every pointer.
CSnrBuffer::Record CSnrBuffer::CurrentRecord() const
{
    uint16_t paramBytes = 0;
    if (!CommandAt(mCursor, paramBytes)) {
        const uint8_t* end = mImage ? mImage.get() + mSize : nullptr;
        return Record{end, end};
    }
    const uint8_t* begin = mImage.get() + mCursor + kSnrCommandHeaderSize;
    return Record{begin, begin + paramBytes};
}

bool CSnrBuffer::InRecord(const SnrParam* param, const Record& record) const
{
    return param && record.begin && param >= record.begin && param < record.end;
}

// A stored command with the id SNR_END and the lack of a whole command look the same here;
// IsFinish tells them apart.
uint16_t CSnrBuffer::GetCmdID() const
{
    AddExecLog("CSnrBuffer::GetCmdID");
    uint16_t paramBytes = 0;
    if (!CommandAt(mCursor, paramBytes)) return SNR_END;
    return GetU16(mImage.get() + mCursor);
}

uint16_t CSnrBuffer::GetParamSize() const
{
    AddExecLog("CSnrBuffer::GetParamSize");
    uint16_t paramBytes = 0;
    return CommandAt(mCursor, paramBytes) ? paramBytes : 0;
}

const SnrParam* CSnrBuffer::GetParam() const
{
    AddExecLog("CSnrBuffer::GetParam");
    return CurrentRecord().begin;
}

// The result is at least 1 while p is before end, so loops that add it always advance. A parameter
// that is not whole takes all the bytes left, so only the last one of a record can be damaged.
size_t CSnrBuffer::ParamExtent(const uint8_t* p, const uint8_t* end, bool& whole)
{
    whole = false;
    if (p >= end) return 0;
    const size_t room = static_cast<size_t>(end - p);
    switch (static_cast<SnrParamType>(*p)) {
    case SnrParamType::Int:
    case SnrParamType::IntVar:
    case SnrParamType::StrVar:
        whole = room >= 5;
        return whole ? 5 : room;
    case SnrParamType::Text: {
        // The size includes the kind byte and the zero: for the kind, 'A', 'B', 0 the zero lies at
        // p + 3 and the size is 4.
        const void* zero = std::memchr(p + 1, 0, room - 1);
        if (!zero) return room;
        whole = true;
        return static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1;
    }
    case SnrParamType::Expr:
        // Steps in whole pairs and tests only the op, so an operand that happens to equal the End
        // value does not end the expression.
        for (const uint8_t* q = p + 1; static_cast<size_t>(end - q) >= kSnrExprPairSize; q += kSnrExprPairSize) {
            if (GetI32(q) == static_cast<int32_t>(SnrExprOp::End)) {
                whole = true;
                return static_cast<size_t>(q + kSnrExprPairSize - p);
            }
        }
        return room;
    default:
        // An unknown kind counts as a whole parameter of one byte. GetBadParam therefore does not
        // report it, and the byte after it is taken as the next kind.
        whole = true;
        return 1;
    }
}

const SnrParam* CSnrBuffer::NextParam(const SnrParam* param) const
{
    AddExecLog("CSnrBuffer::NextParam");
    const Record record = CurrentRecord();
    if (!InRecord(param, record)) return record.end;
    bool whole = false;
    return param + ParamExtent(param, record.end, whole);
}

int CSnrBuffer::GetNumParam() const
{
    AddExecLog("CSnrBuffer::GetNumParam");
    const Record record = CurrentRecord();
    int count = 0;
    bool whole = false;
    for (const uint8_t* p = record.begin; p && p < record.end; p += ParamExtent(p, record.end, whole)) ++count;
    return count;
}

// A damaged parameter swallows the rest of its record, so a result other than 0 equals
// GetNumParam.
int CSnrBuffer::GetBadParam() const
{
    AddExecLog("CSnrBuffer::GetBadParam");
    const Record record = CurrentRecord();
    int number = 0;
    bool whole = false;
    for (const uint8_t* p = record.begin; p && p < record.end;) {
        ++number;
        p += ParamExtent(p, record.end, whole);
        if (!whole) return number;
    }
    return 0;
}

// Judges by the kind byte alone: a text without its zero byte is still a string parameter.
bool CSnrBuffer::IsStringParam(const SnrParam* param) const
{
    AddExecLog("CSnrBuffer::IsStringParam");
    if (!InRecord(param, CurrentRecord())) return false;
    return *param == static_cast<uint8_t>(SnrParamType::Text) || *param == static_cast<uint8_t>(SnrParamType::StrVar);
}

int32_t CSnrBuffer::IntVar(int32_t index) const
{
    if (!mVariables || index < 0 || index >= CSnrVariables::kIntCount) return 0;
    return mVariables->GetIntVar(index);
}

int32_t CSnrBuffer::GetValueParam(const SnrParam* param) const
{
    AddExecLog("CSnrBuffer::GetValueParam");
    const Record record = CurrentRecord();
    if (!InRecord(param, record)) return 0;
    bool whole = false;
    ParamExtent(param, record.end, whole);
    // Must come before the body is read: GetI32 could otherwise run past the record, and Evaluate
    // counts on an end pair being there.
    if (!whole) return 0;
    switch (static_cast<SnrParamType>(*param)) {
    case SnrParamType::Int:
        return GetI32(param + 1);
    case SnrParamType::IntVar:
        return IntVar(GetI32(param + 1));
    case SnrParamType::Expr:
        return Evaluate(param + 1, record.end);
    default:
        return 0;
    }
}

// Evaluates postfix pairs on a small stack: Push 7, Push 2, Sub, End gives 5. End returns the top
// value and ignores any below it. Variables are read at the time of the call, so the same
// parameter can give another result later.
int32_t CSnrBuffer::Evaluate(const uint8_t* pairs, const uint8_t* end) const
{
    AddExecLog("CSnrBuffer::Evaluate");
    int32_t stack[kSnrExprStackSize];
    int depth = 0;
    // The caller has checked that an end pair lies before `end`.
    for (const uint8_t* q = pairs; static_cast<size_t>(end - q) >= kSnrExprPairSize; q += kSnrExprPairSize) {
        const int32_t op = GetI32(q);
        const int32_t operand = GetI32(q + 4);
        switch (static_cast<SnrExprOp>(op)) {
        case SnrExprOp::End:
            return depth > 0 ? stack[depth - 1] : 0;
        case SnrExprOp::Push:
        case SnrExprOp::PushVar:
            if (depth == kSnrExprStackSize) return 0;
            stack[depth++] = op == static_cast<int32_t>(SnrExprOp::Push) ? operand : IntVar(operand);
            break;
        case SnrExprOp::Add:
        case SnrExprOp::Sub:
        case SnrExprOp::Mul:
        case SnrExprOp::Div:
        case SnrExprOp::Mod: {
            if (depth < 2) return 0;
            // The value pushed last is the right-hand operand, which matters for Sub, Div and Mod.
            // Only b is popped; the slot of a receives the result, so the depth drops by one.
            const int32_t b = stack[--depth];
            const int32_t a = stack[depth - 1];
            // Signed overflow is undefined while unsigned arithmetic wraps: INT32_MAX + 1 becomes
            // INT32_MIN.
            const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
            int32_t r = 0;
            switch (static_cast<SnrExprOp>(op)) {
            case SnrExprOp::Add:
                r = Wrap(ua + ub);
                break;
            case SnrExprOp::Sub:
                r = Wrap(ua - ub);
                break;
            case SnrExprOp::Mul:
                r = Wrap(ua * ub);
                break;
            case SnrExprOp::Div:
                r = Divide(a, b);
                break;
            default:
                r = Remainder(a, b);
                break;
            }
            stack[depth - 1] = r;
            break;
        }
        default:
            return 0;
        }
    }
    return 0;
}

// used grows only by what was copied and stays at 511 or less, leaving room for the zero byte that
// the callers write. With used at 510, a double-byte character would end at 512 and is refused, so
// the text stays at 510 bytes. What was copied before a refusal is kept.
bool CSnrBuffer::AppendText(const uint8_t* text, size_t size, size_t& used)
{
    for (size_t i = 0; i < size;) {
        const size_t n = platform::IsSjisLeadByte(text[i]) && i + 1 < size ? 2 : 1;
        if (used + n > kTextSize - 1) return false;
        std::memcpy(mText + used, text + i, n);
        used += n;
        i += n;
    }
    return true;
}

// Text inserted from a variable is not expanded again: an escape byte inside it is copied as it
// is. Once AppendText reports a full buffer the loop ends, so nothing shorter from further on
// slips in behind the cut.
void CSnrBuffer::ExpandText(const uint8_t* body, const uint8_t* terminator)
{
    AddExecLog("CSnrBuffer::ExpandText");
    size_t used = 0;
    for (const uint8_t* p = body; p < terminator;) {
        if (*p != kSnrTextEscape) {
            // Escapes are found byte by byte, as the files were written; characters are kept whole
            // only so that a cut at 511 bytes never splits one.
            const size_t n = platform::IsSjisLeadByte(*p) && p + 1 < terminator && p[1] != kSnrTextEscape ? 2 : 1;
            if (!AppendText(p, n, used)) break;
            p += n;
        } else if (p + 1 < terminator && p[1] == kSnrTextEscape) {
            // A doubled escape puts one escape byte into the text and skips both.
            if (!AppendText(p, 1, used)) break;
            p += 2;
        } else if (terminator - p >= 3) {
            const uint16_t reference = GetU16(p + 1);
            // The low 15 bits hold the variable's number counted from 1: 0x8005 gives index 4,
            // while 0x8000 gives -1, which inserts nothing.
            const int32_t index = static_cast<int32_t>(reference & 0x7FFF) - 1;
            if (mVariables && index >= 0 && index < CSnrVariables::kStrCount) {
                const std::string_view text = mVariables->GetStrVar(index);
                if (!AppendText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), used)) break;
            }
            p += 3;
        } else {
            // A reference cut off by the terminator: the text ends here.
            break;
        }
    }
    mText[used] = '\0';
}

const char* CSnrBuffer::GetStringParam(const SnrParam* param)
{
    AddExecLog("CSnrBuffer::GetStringParam");
    const Record record = CurrentRecord();
    if (!InRecord(param, record)) return mText;
    const uint8_t kind = *param;
    if (kind != static_cast<uint8_t>(SnrParamType::Text) && kind != static_cast<uint8_t>(SnrParamType::StrVar))
        return mText;
    bool whole = false;
    const size_t size = ParamExtent(param, record.end, whole);
    // Cleared only now that the kind is known to be a string, so a damaged string reads as empty
    // while a parameter of another kind leaves the previous text in place.
    mText[0] = '\0';
    if (!whole) return mText;
    if (kind == static_cast<uint8_t>(SnrParamType::Text)) {
        // The range runs from the byte after the kind to the zero byte, which ExpandText treats as
        // its exclusive end.
        ExpandText(param + 1, param + size - 1);
    } else {
        const int32_t index = GetI32(param + 1);
        size_t used = 0;
        if (mVariables && index >= 0 && index < CSnrVariables::kStrCount) {
            const std::string_view text = mVariables->GetStrVar(index);
            AppendText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), used);
        }
        mText[used] = '\0';
    }
    return mText;
}

// The step is never less than a command header, so a loop that runs until IsFinish comes to an
// end. Where no whole command stands, the cursor stays and IsFinish remains true.
void CSnrBuffer::NextCommand()
{
    AddExecLog("CSnrBuffer::NextCommand");
    uint16_t paramBytes = 0;
    if (CommandAt(mCursor, paramBytes)) mCursor += static_cast<uint32_t>(kSnrCommandHeaderSize) + paramBytes;
}

bool CSnrBuffer::IsFinish() const
{
    AddExecLog("CSnrBuffer::IsFinish");
    uint16_t paramBytes = 0;
    return !CommandAt(mCursor, paramBytes);
}

bool CSnrBuffer::JumpToLabel(int32_t n)
{
    AddExecLog("CSnrBuffer::JumpToLabel");
    if (!mImage || n < 0 || static_cast<uint32_t>(n) >= mLabelCount) return false;
    const uint32_t offset = GetU32(mImage.get() + mLabels + 4 * static_cast<uint32_t>(n));
    // mCodeStart is at most mSize while an image is held, so the subtraction cannot wrap. With
    // mCodeStart 1000 and mSize 1200, offset 200 is accepted and 201 refused. Only the range is
    // checked, not that a command begins there.
    if (offset > mSize - mCodeStart) return false;
    mCursor = mCodeStart + offset;
    return true;
}

bool CSnrBuffer::JumpToLoadPoint(int32_t table, int32_t index)
{
    AddExecLog("CSnrBuffer::JumpToLoadPoint");
    if (!mImage || table < 0 || table >= kSnrTableCount || index < 0 ||
        static_cast<uint32_t>(index) >= mTableSize[table])
        return false;
    // The index test above keeps this read inside the table, and Read has checked that the table
    // lies inside the image. The entry is then bounded just as a label is.
    const uint32_t offset = GetU32(mImage.get() + mTables[table] + 4 * static_cast<uint32_t>(index));
    if (offset > mSize - mCodeStart) return false;
    mCursor = mCodeStart + offset;
    return true;
}

bool CSnrBuffer::SeekBegin(uint32_t offset)
{
    AddExecLog("CSnrBuffer::SeekBegin");
    if (!mImage || offset > mSize - mCodeStart) return false;
    mCursor = mCodeStart + offset;
    return true;
}

uint32_t CSnrBuffer::GetPos() const
{
    AddExecLog("CSnrBuffer::GetPos");
    return mImage ? mCursor - mCodeStart : 0;
}

// Positions go out as image offsets, unlike GetPos, which subtracts mCodeStart, so a value from
// one cannot stand in for the other. A stack depth of 3 adds 12 bytes to the fixed part.
uint8_t* CSnrBuffer::Save(uint8_t* destination, size_t capacity) const
{
    AddExecLog("CSnrBuffer::Save");
    const size_t size = kSnrSaveBlockFixedSize + 4 * static_cast<size_t>(mDepth);
    if (!mImage || !destination || capacity < size) return nullptr;
    // Copies the whole field: Release zeroed it before the name was stored, so the bytes behind
    // the name are zero and nothing of an earlier name is written out.
    std::memcpy(destination, mName, kSnrNameSize);
    PutU32(destination + kSnrNameSize, mCursor);
    PutU32(destination + kSnrNameSize + 4, mDepth);
    for (uint32_t i = 0; i < mDepth; ++i) PutU32(destination + kSnrSaveBlockFixedSize + 4 * i, mStack[i]);
    return destination + size;
}

// The bound variables survive a Load. When the record is refused before Read is reached,
// GetReadError still tells of an earlier Read; when a position is refused after it, the error is
// None.
const uint8_t* CSnrBuffer::Load(const uint8_t* source, size_t length)
{
    AddExecLog("CSnrBuffer::Load");
    Release();
    if (!source || length < kSnrSaveBlockFixedSize) return nullptr;
    char name[kSnrNameSize];
    std::memcpy(name, source, kSnrNameSize);
    // Read takes a zero-terminated string, so a field without a zero is refused first.
    if (!std::memchr(name, 0, kSnrNameSize)) return nullptr;
    const uint32_t cursor = GetU32(source + kSnrNameSize);
    const uint32_t depth = GetU32(source + kSnrNameSize + 4);
    // Bounding depth here keeps the loop below inside both mStack and the source record.
    if (depth > kSnrCallStackSize || length - kSnrSaveBlockFixedSize < 4 * static_cast<size_t>(depth)) return nullptr;
    if (!Read(name)) return nullptr;

    // Saved positions count from the start of the file and must lie in the command area.
    auto inCode = [this](uint32_t pos) { return pos >= mCodeStart && pos <= mSize; };
    bool ok = inCode(cursor);
    for (uint32_t i = 0; ok && i < depth; ++i) {
        mStack[i] = GetU32(source + kSnrSaveBlockFixedSize + 4 * i);
        ok = inCode(mStack[i]);
    }
    if (!ok) {
        Release();
        return nullptr;
    }
    // Set last, because Read has put the cursor on the first command and its Release has zeroed
    // the depth; set any earlier, both would be lost.
    mCursor = cursor;
    mDepth = depth;
    return source + kSnrSaveBlockFixedSize + 4 * static_cast<size_t>(depth);
}
