#pragma once
// Setup files: the layouts, names, positions and timings of the title, confirmation, option,
// save/load and extras screens and of the message window, compiled into the scenario file form and
// read from the scenario source. A setup record is a command with opcode 0 whose first two
// parameters are values, its group and its key; the parameters after them are its data. Records
// may stand anywhere, a key may repeat (lists), and other groups' records may be mixed in.
//
// CSnrBuffer::GetSetupParam (group, key, signature, destinations...) looks a record up from the
// cursor on and stores its data by the signature, one letter and one destination per data
// parameter:
//   'B' or 'b'  uint8_t*  a value, stored as 1 when it is not 0, else 0
//   'N' or 'n'  int32_t*  a value
//   'S' or 's'  char*     a string, expanded, in a buffer of kSetupTextSize bytes; longer texts are
//                         cut at kSetupTextSize - 1 bytes, never inside a double-byte character
// On a match the cursor stays on the record. False when no record matches before the end (the
// cursor is then at the end), or when the record's data do not fit the signature: a letter outside
// the table, a parameter of the other class, a damaged parameter, or fewer data parameters than
// letters. Destinations of earlier letters keep what was written; a missing key writes nothing.
//
// The reading pattern of a screen's SetupStatic: Read the file (on failure the built-in defaults
// stay); for a single key SeekBegin (0) and GetSetupParam; for a list key SeekBegin (0), then
// repeat { GetSetupParam; on success use the values; NextCommand } until IsFinish.
#include <cstddef>
#include <cstdint>

// The groups of the setup files, one per screen.
enum SetupGroup : int32_t {
    SETUP_GROUP_TITLE = 0,
    SETUP_GROUP_CONF = 1,
    SETUP_GROUP_OPTION = 2,
    SETUP_GROUP_MESWND = 3,
    SETUP_GROUP_SAVELOAD = 4,
    SETUP_GROUP_OMAKE = 5,
};

// The setup files, read by the screens' SetupStatic.
inline constexpr char kSetupFileTitle[] = "TITLE";
inline constexpr char kSetupFileConf[] = "CONF";
inline constexpr char kSetupFileOption[] = "OPTION";
inline constexpr char kSetupFileMesWnd[] = "MESWND";
inline constexpr char kSetupFileSaveLoad[] = "SAVELOAD";
inline constexpr char kSetupFileOmake[] = "OMAKE";

// The size of every 'S' destination, terminator included.
inline constexpr size_t kSetupTextSize = 256;
