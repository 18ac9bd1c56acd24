#pragma once
// The scrambled form of scenario files and save work blocks: the data is cut into 32-byte blocks
// counted from its first byte, and block i is XORed byte by byte with BlockKeyStream(key, i), the 32
// characters of the lowercase hexadecimal MD5 of the key text followed by i in decimal ("%s%d").
// A short last block uses the first bytes of its keystream. XOR is its own inverse: the same call
// scrambles and unscrambles. Main thread only (CMD5 is).
#include <cstddef>
#include <cstdint>

inline constexpr size_t kSnrKeyBlockSize = 32;

// The keystream of one block. key: a zero-terminated Shift-JIS text.
void BlockKeyStream(const char* key, uint32_t block, uint8_t stream[kSnrKeyBlockSize]);

// XORs data[0..size) with the keystream, block 0 starting at data[0].
void SnrScramble(uint8_t* data, size_t size, const char* key);

// The game key text of this build (the CMake setting PELORUS_GAME_KEY, given in UTF-8 and used as
// Shift-JIS). Every scrambled scenario file and save work block of one game uses it.
const char* SnrGameKey();
