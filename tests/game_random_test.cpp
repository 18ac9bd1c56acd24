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
