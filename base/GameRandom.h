#pragma once
// The one random generator that picture effects, transitions and layer actions draw from.
// seed = seed * 214013 + 2531011 (mod 2^32); result = (seed >> 16) & 0x7FFF. Main thread only.
// Inline: some effects draw millions of numbers when they start.
#include <cstdint>

#include "platform/Clock.h"

namespace game_random_detail {
inline uint32_t gSeed = 1;
}

inline void GameSrand(uint32_t seed) { game_random_detail::gSeed = seed; }

// 0..32767
inline int GameRand()
{
    game_random_detail::gSeed = game_random_detail::gSeed * 214013u + 2531011u;
    return static_cast<int>((game_random_detail::gSeed >> 16) & 0x7FFFu);
}

// The generator's current seed (for tests).
inline uint32_t GameRandSeed() { return game_random_detail::gSeed; }

// The seed a game starts from: the local time at start-up as milliseconds counted from the month,
// a month taken as 30 days (wrapping at 32 bits).
inline uint32_t GameSeedOf(const platform::LocalTime& t)
{
    return ((((static_cast<uint32_t>(t.month) * 30u + static_cast<uint32_t>(t.day)) * 24u +
              static_cast<uint32_t>(t.hour)) *
                 60u +
             static_cast<uint32_t>(t.minute)) *
                60u +
            static_cast<uint32_t>(t.second)) *
               1000u +
           static_cast<uint32_t>(t.milliseconds);
}
