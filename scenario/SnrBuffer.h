#pragma once
// CSnrBuffer holds one compiled scenario file (SnrFormat.h) in memory and walks it: a cursor on the
// current command, its parameters decoded in place, jumps to labels and load points, and a small
// save record. The interpreter owns one per scenario screen; setup and gallery-list readers open one
// for a single file. Main thread only.
//
// Files are outside input: Read checks the header against the file's size, every walk stays inside
// the current command and the image, and positions taken from the file or a save are checked before
// the cursor moves there. What the reader does with what it refuses:
//   - no whole command at the cursor (the end of the command area, or a command whose paramBytes
//     run past the file): IsFinish is true and GetCmdID reads SNR_END, so the scenario ends;
//   - a parameter whose body runs past its command (a text without its zero byte, an expression
//     without its end pair, a cut-off number): GetBadParam names it, so the caller can report a
//     parameter error; it reads as 0 and as an empty text;
//   - an expression that pops more than it pushed, holds more than 50 values or has an unknown op
//     reads as 0; division and remainder by 0 give 0; arithmetic wraps at 32 bits;
//   - string variables outside 0..255 (in texts and StrVar parameters) read as empty texts, integer
//     variables outside 0..1999 as 0;
//   - texts are cut at 511 bytes, never inside a double-byte character;
//   - a label, load point or saved position beyond the end of the command area is refused (false /
//     nullptr); one at the very end is the end of the scenario.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scenario/SnrFormat.h"
#include "scenario/SnrVariables.h"

class CFileJoin;

// A parameter: a kind byte and its body, inside the current command's record.
using SnrParam = uint8_t;

// Why the last CSnrBuffer::Read failed.
enum class SnrReadError {
    None,
    BadName,      // empty, or 64 bytes or more
    NotFound,     // the source has no such member (or no source was given)
    Unreadable,   // the member could not be read whole, or no memory for it
    TooShort,     // shorter than the header
    NotScenario,  // neither a plain scenario file nor one scrambled with this game's key
    Damaged,      // the header's label and load-point tables run past the end of the file
};
// The reason in a few English words, for messages ("not found", ...).
const char* DescribeSnrReadError(SnrReadError error);

class CSnrBuffer {
public:
    static constexpr size_t kTextSize = 512;  // the result buffer of GetStringParam, with terminator

    // source: the data source files are read from, normally the scenario source (PXS); the reader
    // does not own it. Without one nothing can be read.
    explicit CSnrBuffer(CFileJoin* source);
    virtual ~CSnrBuffer();
    CSnrBuffer(const CSnrBuffer&) = delete;
    CSnrBuffer& operator=(const CSnrBuffer&) = delete;

    // Empties the name, image, cursor, stack and text buffer and unbinds the variables. Always true.
    bool Initialize();
    // Frees the image and forgets the file (name, tables, cursor, stack).
    void Release();

    // Loads the file `name` (Shift-JIS; the source adds ".PXS" to a name without a dot) and puts the
    // cursor on its first command. False, holding no file, when the name has 64 bytes or more (a save
    // could not name it again), the member is missing or cannot be read whole, the file is neither
    // plain nor unscrambles to the magic with the game key, or its header and tables do not fit in it.
    bool Read(const char* name);
    // Why the last Read failed (None after a successful one).
    SnrReadError GetReadError() const { return mReadError; }

    // Binds the variables that IntVar, StrVar, expressions and text references read (the game state;
    // nullptr: every variable reads as 0 or empty). Stands for binding the integer table and each
    // string variable one by one; the reader does not own it.
    void SetVariables(const CSnrVariables* variables);

    // The command at the cursor. Without a whole command there, GetCmdID is SNR_END and the command
    // has no parameters.
    uint16_t GetCmdID() const;
    uint16_t GetParamSize() const;
    // The first parameter; equals the record's end when there is none.
    const SnrParam* GetParam() const;
    // The parameter after `param` (never beyond the record's end). A parameter outside the current
    // command gives the record's end.
    const SnrParam* NextParam(const SnrParam* param) const;
    int GetNumParam() const;
    // The number (from 1) of the first parameter whose body runs past the end of its command, or 0
    // when every parameter is whole.
    int GetBadParam() const;
    // Kinds 3 (Text) and 5 (StrVar).
    bool IsStringParam(const SnrParam* param) const;
    // Int: its value; IntVar: the variable; Expr: the expression's result; anything else 0.
    int32_t GetValueParam(const SnrParam* param) const;
    // Text: expanded ("&&" and string-variable references); StrVar: a copy of the variable. The
    // result lies in the reader's one buffer, which the next call overwrites: copy it out at once.
    // For any other kind the buffer is returned as it is.
    const char* GetStringParam(const SnrParam* param);

    // Moves to the next command (not beyond a command that does not fit in the file).
    void NextCommand();
    // True when no whole command starts at the cursor.
    bool IsFinish() const;
    // Cursor = command area + label[n]. False (cursor unchanged) when n is not below the label count
    // or the label lies beyond the end of the command area; a label at the very end is a jump to
    // the end of the scenario (IsFinish is then true).
    bool JumpToLabel(int32_t n);
    // Cursor = command area + entry `index` of load-point table `table` (0..255). False (cursor
    // unchanged) for an index outside the table or an entry beyond the end of the command area; an
    // entry at the very end resumes at the end of the scenario.
    bool JumpToLoadPoint(int32_t table, int32_t index);
    // Cursor = command area + offset. False (cursor unchanged) beyond the end of the command area.
    bool SeekBegin(uint32_t offset);
    // The cursor as an offset from the start of the command area.
    uint32_t GetPos() const;

    // Writes the save record (name field, cursor and stack counted from the start of the file).
    // Returns the end of the written record, or nullptr (nothing written) when no file is held or
    // the record does not fit in `capacity` bytes.
    uint8_t* Save(uint8_t* destination, size_t capacity) const;
    // Reads a save record of at most `length` bytes: reads the named file again, then restores the
    // cursor and the stack. Returns the end of the record, or nullptr when the record is cut short,
    // its name lacks its terminator, its depth exceeds 256, the file cannot be read, or a saved
    // position lies outside the command area; the reader then holds no file.
    const uint8_t* Load(const uint8_t* source, size_t length);

    // The setup lookup of the screens' setup files: described in SetupParam.h.
    bool GetSetupParam(int32_t group, int32_t key, const char* signature, ...);

    // The name the current file was read under ("" when none).
    const char* GetName() const { return mName; }
    bool HasFile() const { return mImage != nullptr; }
    uint32_t GetLabelCount() const { return mLabelCount; }
    uint32_t GetLoadPointCount(int table) const { return table >= 0 && table < kSnrTableCount ? mTableSize[table] : 0; }

private:
    struct Record {
        const uint8_t* begin = nullptr;  // first parameter
        const uint8_t* end = nullptr;    // one past the last parameter byte
    };
    // Size of the parameter at p, cut at end; whole is false when its body runs past end.
    static size_t ParamExtent(const uint8_t* p, const uint8_t* end, bool& whole);

    // True with paramBytes when a whole command starts at image offset pos.
    bool CommandAt(uint32_t pos, uint16_t& paramBytes) const;
    Record CurrentRecord() const;
    bool InRecord(const SnrParam* param, const Record& record) const;
    int32_t IntVar(int32_t index) const;
    int32_t Evaluate(const uint8_t* pairs, const uint8_t* end) const;
    // Appends one Shift-JIS text to mText (char by char, never beyond 511 bytes); false when full.
    bool AppendText(const uint8_t* text, size_t size, size_t& used);
    void ExpandText(const uint8_t* body, const uint8_t* terminator);

    CFileJoin* mSource;
    const CSnrVariables* mVariables = nullptr;
    char mName[kSnrNameSize] = {};
    std::unique_ptr<uint8_t[]> mImage;
    uint32_t mSize = 0;
    // Offsets into the image.
    uint32_t mLabels = 0;
    uint32_t mLabelCount = 0;
    uint32_t mTables[kSnrTableCount] = {};
    uint32_t mTableSize[kSnrTableCount] = {};
    uint32_t mCodeStart = 0;
    uint32_t mCursor = 0;
    uint32_t mStack[kSnrCallStackSize] = {};
    uint32_t mDepth = 0;
    SnrReadError mReadError = SnrReadError::None;
    char mText[kTextSize] = {};
};
