/*
 * Each draw advances one shared seed; unsigned wraparound keeps every sequence repeatable.
 */
#include "frame/GameRandom.h"

namespace {
uint32_t gSeed = 1;
}

void GameSrand(uint32_t seed) { gSeed = seed; }

int GameRand()
{
    gSeed = gSeed * 214013u + 2531011u;
    return static_cast<int>((gSeed >> 16) & 0x7FFFu);
}

uint32_t GameRandSeed() { return gSeed; }
