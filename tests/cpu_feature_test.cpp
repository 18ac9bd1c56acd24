// The processor probe, the block copy and the switches that choose the pixel paths.
#include <gtest/gtest.h>

#include <string>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/CPUFeature.h"

namespace {

// Checks what the processor probe reports, then the block copy that may depend on it, then the
// settings that lower the chosen SIMD level. The forced plain path and the SIMD limit outlive a
// single test, so the tests that change them end by putting back the unrestricted setting.
// ParseDisableSimd takes the processor level as an argument, so its tables give the same results
// on any machine.
TEST(CpuFeature, X86_64AlwaysReportsMmxAndSse)
{
    const CCPUFeature& f = CCPUFeature::Get();
    EXPECT_TRUE(f.Has(CCPUFeature::kMMX));
    EXPECT_TRUE(f.Has(CCPUFeature::kSSE));
    // Masks out the two expected bits; whatever is left would be a flag the probe must not report.
    EXPECT_EQ(f.GetFlags() & ~uint32_t{CCPUFeature::kMMX | CCPUFeature::kSSE}, 0u);
    EXPECT_GE(CpuSimdLevel(), SimdLevel::kSSE2);
}

// Sizes around each block size of the processor-specific copies, at aligned and misaligned
// addresses; the bytes around the destination must stay.
TEST(CpuFeature, FastMemCopyCopiesExactlyTheBytesAtEveryAlignment)
{
    const size_t sizes[] = {0, 1, 3, 4, 5, 63, 64, 65, 127, 128, 129, 200, 1000, 800 * 600 * 4};
    const size_t offsets[] = {0, 1, 3, 8, 16};
    constexpr size_t kGuard = 64;
    for (size_t n : sizes) {
        std::vector<unsigned char> src(n + 2 * kGuard);
        for (size_t i = 0; i < src.size(); ++i) {
            // The odd factor makes the pattern repeat only after 256 bytes, so a copy shifted by a
            // few bytes cannot compare equal.
            src[i] = static_cast<unsigned char>(i * 131 + 7);
        }
        for (size_t so : offsets) {
            for (size_t doff : offsets) {
                // Static because nearly 2 MB is too much for the stack. With 16-byte alignment and
                // a start at 32 + doff, doff alone sets the misalignment: 3 gives address 35,
                // which is 3 past a boundary.
                alignas(16) static unsigned char dst[800 * 600 * 4 + 2 * 64];
                // The buffer is reused, so the guard bytes must be refilled before each copy.
                std::memset(dst, 0xA5, n + 2 * kGuard);
                FastMemCopy(dst + kGuard / 2 + doff, src.data() + kGuard / 2 + so, n);
                ASSERT_EQ(std::memcmp(dst + kGuard / 2 + doff, src.data() + kGuard / 2 + so, n), 0)
                    << "n=" << n << " src offset " << so << " dst offset " << doff;
                for (size_t i = 0; i < kGuard / 2 + doff; ++i) {
                    ASSERT_EQ(dst[i], 0xA5) << "before, n=" << n;
                }
                // At least 80 guard bytes follow the copy: n + 128 less the largest start, 48, and
                // n.
                for (size_t i = kGuard / 2 + doff + n; i < n + 2 * kGuard; ++i) {
                    ASSERT_EQ(dst[i], 0xA5) << "after, n=" << n;
                }
            }
        }
    }
}

TEST(CpuFeature, ForcingThePlainPathTurnsCheckMmxOff)
{
    ASSERT_TRUE(CheckMMX());
    SetForcePlainPixelPath(true);
    // A failure here does not end the test, so the switch is still reset below.
    EXPECT_FALSE(CheckMMX());
    SetForcePlainPixelPath(false);
    EXPECT_TRUE(CheckMMX());
}

TEST(CpuFeature, DisableSimdListLowersTheLevel)
{
    struct Case {
        const char* value;
        SimdLevel cpu;
        SimdLevel expected;
    };
    // Disabling a level also rules out those above it: "sse2" takes AVX2 down to scalar. A level
    // already below the named one stays as it is.
    const Case cases[] = {
        {nullptr, SimdLevel::kAVX2, SimdLevel::kAVX2},
        {"", SimdLevel::kAVX2, SimdLevel::kAVX2},
        {"avx2", SimdLevel::kAVX2, SimdLevel::kSSE2},
        {"sse2", SimdLevel::kAVX2, SimdLevel::kScalar},
        {"avx2,sse2", SimdLevel::kAVX2, SimdLevel::kScalar},
        {"sse2,avx2", SimdLevel::kAVX2, SimdLevel::kScalar},
        {" avx2 , sse2 ", SimdLevel::kAVX2, SimdLevel::kScalar},
        {"avx2", SimdLevel::kSSE2, SimdLevel::kSSE2},
        {"avx2", SimdLevel::kScalar, SimdLevel::kScalar},
        {"mmx,avx512,AVX2", SimdLevel::kAVX2, SimdLevel::kAVX2},  // unknown words are ignored
        {",,avx2,", SimdLevel::kAVX2, SimdLevel::kSSE2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDisableSimd(c.value, c.cpu), c.expected) << (c.value ? c.value : "(unset)");
    }
}

// The words that were ignored, for the report on standard error.
TEST(CpuFeature, DisableSimdListNamesTheWordsItIgnores)
{
    struct Case {
        const char* value;
        const char* unknown;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"avx2, sse2", ""},
        {",,", ""},
        {"mmx,avx512,AVX2", "\"mmx\", \"avx512\", \"AVX2\""},
        {" sse3 ,avx2", "\"sse3\""},
    };
    for (const Case& c : cases) {
        // Starts non-empty to prove that the call clears the string when no word was ignored.
        std::string unknown = "left over";
        ParseDisableSimd(c.value, SimdLevel::kAVX2, &unknown);
        EXPECT_EQ(unknown, c.unknown) << (c.value ? c.value : "(unset)");
    }
}

TEST(CpuFeature, SimdLimitCapsTheLevelAndNeverRaisesIt)
{
    const SimdLevel cpu = CpuSimdLevel();
    for (SimdLevel limit : {SimdLevel::kScalar, SimdLevel::kSSE2, SimdLevel::kAVX2}) {
        SetPixelSimdLimit(limit);
        EXPECT_LE(PixelSimdLevel(), limit);
        EXPECT_LE(PixelSimdLevel(), cpu);
    }
    SetPixelSimdLimit(SimdLevel::kScalar);
    EXPECT_EQ(PixelSimdLevel(), SimdLevel::kScalar);
    // With the limit at the top, only the processor and the environment variable decide; an unset
    // variable gives null, which disables nothing.
    SetPixelSimdLimit(SimdLevel::kAVX2);
    EXPECT_EQ(PixelSimdLevel(), ParseDisableSimd(std::getenv("PELORUS_DISABLE_SIMD"), cpu));
}

}  // namespace
