#include <gtest/gtest.h>

#include "base/GameRandom.h"

// The generator must follow the runtime library's linear congruence exactly, in 32-bit arithmetic.
TEST(GameRandom, MatchesTheLinearCongruence)
{
    GameSrand(1);
    // First values of seed 1 under seed*214013+2531011, (seed>>16)&0x7FFF.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int v : expected) EXPECT_EQ(GameRand(), v);
}

TEST(GameRandom, WrapsAroundIn32Bits)
{
    GameSrand(0xFFFFFFFFu);
    GameRand();
    EXPECT_EQ(GameRandSeed(), 0xFFFFFFFFu * 214013u + 2531011u);
}

// The start-up seed of a few local times (values worked out with python3, wrapping at 32 bits).
TEST(GameRandom, StartUpSeedCountsMillisecondsOfThirtyDayMonths)
{
    struct Case {
        platform::LocalTime t;
        uint32_t seed;
    };
    const Case cases[] = {
        {{2000, 1, 1, 0, 0, 0, 0}, 2678400000u},
        {{2024, 12, 31, 23, 59, 59, 999}, 3804028927u},  // wraps
        {{1999, 6, 15, 12, 30, 45, 500}, 4008143612u},
    };
    for (const Case& c : cases) EXPECT_EQ(GameSeedOf(c.t), c.seed) << c.t.month << "/" << c.t.day;
}
