#pragma once
// The one random generator that picture effects, transitions and layer actions draw from.
// seed = seed * 214013 + 2531011 (mod 2^32); result = (seed >> 16) & 0x7FFF. Main thread only.
#include <cstdint>

void GameSrand(uint32_t seed);
int GameRand();  // 0..32767
// The generator's current seed (for tests).
uint32_t GameRandSeed();
