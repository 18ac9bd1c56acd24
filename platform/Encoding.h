#pragma once
// Text encoding. Every text the engine stores or shows is Shift-JIS (code page 932); Linux speaks
// UTF-8. Conversion goes through iconv's "CP932", which keeps 0x5C a backslash (plain "SHIFT_JIS"
// would turn it into a yen sign and break paths). Thread-safe; any thread may call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A lead byte of a Shift-JIS double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool IsSjisLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The one case-insensitive compare of names (member and file names, scenario and picture names,
// setting keys, command words): Shift-JIS names walked character by character, ASCII letters
// folded to lower case and every other byte compared as stored; a trail byte is never folded, so
// "\x83\x41" (katakana a) and "\x83\x61" (katakana di) differ. Returns <0, 0, >0; the order is
// the one archives are sorted in.
int CompareNoCase(std::string_view a, std::string_view b);

// Shift-JIS to UTF-8. Returns nullopt for a byte sequence that is not valid CP932.
std::optional<std::string> SjisToUtf8(std::string_view sjis);

// UTF-8 to Shift-JIS. Returns nullopt when the text is not valid UTF-8 or has a character CP932 lacks.
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

// For messages shown to a person: converts, replacing what cannot be converted with '?'.
std::string SjisToUtf8Lossy(std::string_view sjis);

}  // namespace platform
