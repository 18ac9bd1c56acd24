#pragma once
// The character records of a message: what the text layout (CMesTextBuffer) makes of a message's
// items once, when the message starts, and what the message window then types, waits on and keeps
// in its backlog. Also the control codes a message's items carry. Records never reach a file.
#include <cstdint>

// The type of a record. Only Glyph records use the fields after the type.
enum MesRecordType : int32_t {
    MESREC_END = 0,          // end of the message; always the last record of a conversion
    MESREC_PAGEWAIT = 1,     // wait for the reader, then scroll the page away and clear it
    MESREC_GLYPH = 2,        // one character to type
    MESREC_CLEAR = 3,        // store the page in the backlog and clear the text at once
    MESREC_CLICKWAIT = 4,    // wait for the reader; the text stays
    MESREC_PARAGRAPH = 5,    // no visible effect
    MESREC_CAPTUREON = 10,   // typed characters go to the backlog from here on
    MESREC_CAPTUREOFF = 11,  // typed characters no longer go to the backlog
};

// The control codes of a message's non-text items. Codes 4 to 99 and negative codes become records
// of that type; from kPictureFirst on, code c is cell c - kPictureFirst of the picture-glyph sheet.
enum MesControlCode : int32_t {
    MESCODE_NEWPAGE = 0,
    MESCODE_NEWLINE = 1,
    MESCODE_PAGEWAIT = 2,
    MESCODE_CLICKWAIT = 3,
    MESCODE_CAPTUREON = 10,
    MESCODE_CAPTUREOFF = 11,
    MESCODE_PICTURE_FIRST = 100,
    // A picture glyph is kept as the bytes {1, cell + 1}, so cell 254 (code 354) is the last one a
    // byte can name; later codes are refused.
    MESCODE_PICTURE_END = 355,
};

// The lead byte of a picture glyph in text: {kPictureLead, cell + 1}.
inline constexpr uint8_t kMesPictureLead = 1;

struct MesCharInfo {
    int32_t type;     // MesRecordType
    uint8_t code[2];  // double-byte character: its two bytes; single-byte: the byte and 0;
                      // picture glyph: kMesPictureLead and cell + 1
    int32_t x;        // left edge of the character cell, window-image pixels
    int32_t y;        // top edge of the character cell
    uint32_t colour;  // 0xAARRGGBB
    uint32_t shadowColour;
    int32_t size;    // font size in pixels; also the side of a picture glyph
    int32_t face;    // index into the face table
    uint8_t bold;    // 1: weight 700, 0: weight 400
    uint8_t shadow;  // 1: drawn with a shadow
};
