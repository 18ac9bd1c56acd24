#pragma once
// The save slot file (GAME00.SAV ...): what one saved game holds, and its file form. Little-endian,
// texts Shift-JIS, zero-terminated inside their fields with the rest of a field zero:
//
//   0        32     check text: the lowercase hexadecimal MD5 of the game key and a fixed suffix;
//                   read without regard to letter case
//   32       4      u32 H, the bytes from offset 32 to the end of the voice list (H = 78642 + T)
//   36       64     subtitle
//   100      4      u32 T, thumbnail bytes (width x height x 4)
//   104, 108 4, 4   u32 width, height: 160 x 120, or 0 x 0 without a thumbnail
//   112      T      thumbnail pixels, B, G, R, A, rows top-down
//   112+T    4000   i32 variables 0-999
//   4112+T   256    scenario file name
//   4368+T   16384  256 string variables of 64 bytes
//   20752+T  16384  256 image names of 64 bytes (under which the image cache holds each slot's image)
//   37136+T  16384  256 music names of 64 bytes
//   53520+T  64     the music player's file, then u8 playing and u8 looping
//   53586+T  8704   256 effect records of 34 bytes: name[32], u8 playing, u8 looping
//   62290+T  16384  256 voice names of 64 bytes
//   78674+T  4      u32 W, the work block's bytes (stored plain)
//   78678+T  W      the work block, scrambled with the game key's block keystream
//
// Slot files are outside input: ParseSaveSlot checks every size and offset against the bytes there
// are, accepts only the thumbnail sizes above and a work block of at most 1 MiB, wants the file to
// end where its fields do, and refuses names that would leave their data source (a ".."
// component, a rooted path, a drive). Every text comes out terminated within its field. Main
// thread only (the keystream uses CMD5).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kSaveSignatureSize = 32;
inline constexpr int32_t kSaveThumbWidth = 160;
inline constexpr int32_t kSaveThumbHeight = 120;
inline constexpr uint32_t kSaveThumbBytes = kSaveThumbWidth * kSaveThumbHeight * 4;
// H less T, and the file's size less T and W.
inline constexpr uint32_t kSaveHeaderFixed = 78642;
inline constexpr size_t kSaveFileFixed = 78678;
inline constexpr uint32_t kSaveWorkMax = 1048576;
// The largest slot file there can be.
inline constexpr size_t kSaveFileMax = kSaveFileFixed + kSaveThumbBytes + kSaveWorkMax;

struct SaveSlotEffect {
    char name[32] = {};  // at most 31 bytes
    bool playing = false;
    bool loop = false;
};

struct SaveSlot {
    static constexpr int kValCount = 1000;
    static constexpr int kListCount = 256;
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kScenarioNameSize = 256;

    char subTitle[kNameSize] = {};
    // kSaveThumbWidth x kSaveThumbHeight pixels (0xAARRGGBB), or none: width and height 0.
    int32_t thumbWidth = 0;
    int32_t thumbHeight = 0;
    std::vector<uint32_t> thumbnail;
    int32_t valList[kValCount] = {};
    char snrName[kScenarioNameSize] = {};
    char strList[kListCount][kNameSize] = {};
    char imageName[kListCount][kNameSize] = {};
    char bgmList[kListCount][kNameSize] = {};
    char musicName[kNameSize] = {};
    bool musicPlaying = false;
    bool musicLoop = false;
    SaveSlotEffect effects[kListCount];
    char voiceList[kListCount][kNameSize] = {};
    std::vector<uint8_t> work;  // plain; at most kSaveWorkMax bytes
};

// The check text of this build's slot files: 32 lowercase hexadecimal characters and a terminator,
// the MD5 of the game key followed by the save suffix (the CMake settings PELORUS_GAME_KEY and
// PELORUS_SAVE_SUFFIX, given in UTF-8 and digested as Shift-JIS).
const char* SaveSignature();

// The file bytes of slot. signature: 32 characters; key: the work block's scrambling key. A text
// is written up to its terminator (at most its field less one byte), the rest of its field zero.
// The thumbnail is written when it is 160 x 120 with all its pixels, else none is.
std::vector<uint8_t> BuildSaveSlot(const SaveSlot& slot, const char* signature, const char* key);

// Decodes the slot file in data[0..size). False, with out in an unspecified state and the reason
// in *why (when given), for anything but a whole, consistent slot file of this signature.
bool ParseSaveSlot(const uint8_t* data, size_t size, const char* signature, const char* key, SaveSlot& out,
                   std::string* why);
