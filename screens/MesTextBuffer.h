#pragma once
// The text layout of the message window: turns the items of one message (text pieces and control
// codes) into character records (MesCharInfo) once, when the message starts. It owns the pen inside
// the window's text area and the text attributes, breaks lines at the right edge of the area, keeps
// forbidden line starts off the start of a line (kinsoku), indents wrapped lines inside brackets,
// opens paragraphs with a full-width space and starts a new page when the text reaches the bottom.
// It draws nothing and knows nothing of time.
//
// The pen survives from one conversion to the next, so a message that starts without a new page
// continues where the previous one ended. Records carry the attributes current when they were laid
// out. Text is Shift-JIS; it comes from scenario files, so every length is bounded here: a piece
// holds at most kCharSlots characters, the output never goes past the capacity it is given, a lone
// lead byte at the end of a piece ends the piece, and every line takes at least one character,
// however narrow the area or long a run of forbidden line starts.
//
// The message window sets the area and the attributes at its initialisation; the scenario's text
// commands write the attributes directly between messages and save and restore them with a game.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "screens/MesCharInfo.h"
#include "screens/MesOutItem.h"

class CMesTextBuffer {
public:
    // Characters of one piece: 511 text bytes, and the paragraph space before them.
    static constexpr int32_t kCharSlots = 512;
    static constexpr size_t kFaceNameSize = 64;

    // Every field zero.
    CMesTextBuffer();

    // Always true; nothing else.
    bool Initialize();

    // Lays the items out into records from out on, at most capacity of them, the last of which is
    // always an End record (with a count below 1 the End record alone). When the records do not
    // fit, the items that no longer fit are dropped and End closes what did. False only when there
    // is no room even for the End record (nothing is written).
    bool Convert(const MesOutItem* items, int32_t count, MesCharInfo* out, int32_t capacity);
    // Lays out one NUL-terminated piece (at most kCharSlots characters of it) into its Glyph
    // records and the PageWait records where the page overflows, at most capacity of them, without
    // an End record. paragraph: the piece opens a paragraph. The number of records written.
    int32_t Convert(const char* text, MesCharInfo* out, int32_t capacity, bool paragraph);

    // The pen to the next line (indented inside brackets).
    void ChangeLine();
    // The pen to the top-left of the area; with out, a PageWait record there and the position
    // after it, else null.
    MesCharInfo* ChangePage(MesCharInfo* out);

    // ch is one character (a NUL-terminated string of 1 or 2 bytes). Kinsoku is on and ch may not
    // start a line.
    bool IsKinsoku(const char* ch) const;
    // Indentation is on and ch is an opening (which 0) or closing (which 1) bracket.
    bool IsDownStr(const char* ch, int32_t which) const;

    // Entry face of the face table; the first entry for an index outside it (a save may hold any).
    static const char* GetFaceName(int32_t face);

    // The attributes and the pen, in the order the game keeps them. The text commands and the save
    // of a game read and write them directly.
    uint8_t kinsoku;  // forbidden line starts kept off the start of a line
    uint8_t down;     // bracket indentation and paragraph space
    int32_t x;        // pen: left edge of the next character
    int32_t y;        // pen: top edge of the current line
    int32_t nextY;    // top edge of the line after the current one
    // The text area in window-image pixels; right and bottom are the last usable column and row.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t lineSpace;  // pixels between the bottom of one line and the top of the next
    int32_t pitch;      // pixels after every character
    int32_t face;
    int32_t size;  // font size in pixels
    uint32_t colour;
    uint32_t shadowColour;
    uint8_t bold;
    uint8_t shadow;
    uint8_t lineIndented;  // the line being filled was indented

private:
    // Where records go: never more than the capacity.
    struct Output {
        MesCharInfo* base;
        int32_t capacity;
        int32_t count;
        // Writes a record of type (the glyph fields zero); false when there is no room.
        bool Put(int32_t type);
    };

    int32_t ConvertPiece(const char* text, size_t length, Output& out, bool paragraph);
    // Width of character slot i: pitch + size * bytes / 2.
    int64_t Width(int32_t i) const;
    void PutGlyph(Output& out, int32_t i);

    // The characters of the piece being converted, each NUL-terminated.
    char chars[kCharSlots][4];
    int32_t depth;  // bracket depth of the message being converted
};
