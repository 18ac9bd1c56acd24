#pragma once
// Processor features and the choice of pixel paths.
//
// Two switches decide what the pixel loops run:
//  - CheckMMX chooses between the two arithmetic variants of the blend rules: the "MMX" variant
//    (divisions by 256) on every processor that has MMX, which is every x86-64 processor, and the
//    plain variant (divisions by 255) otherwise. SetForcePlainPixelPath makes it answer false, so
//    tests and benchmarks reach the plain variant too.
//  - PixelSimdLevel chooses which instructions carry the row loops: AVX2, SSE2 or the scalar
//    reference. Every level gives the same bytes. It is the best level the processor supports,
//    lowered by PELORUS_DISABLE_SIMD (a comma-separated list of "avx2" and "sse2"; disabling sse2
//    also disables avx2), read once on first use; SetPixelSimdLimit lowers it further.
// Everything here is read on the main thread; the answers are computed once and cached.
#include <cstddef>
#include <cstdint>
#include <string>

// The program-wide feature word of the processor (CPUID leaf 1, EDX), made once.
class CCPUFeature {
public:
    enum : uint32_t {
        kMMX = 1,  // EDX bit 23
        kSSE = 4,  // EDX bit 25
    };

    CCPUFeature();
    uint32_t GetFlags() const { return m_flags; }
    bool Has(uint32_t flag) const { return (m_flags & flag) != 0; }

    static const CCPUFeature& Get();

private:
    uint32_t m_flags;
};

// Copies count bytes forward; the two blocks must not overlap. Every path of the processor-specific
// copies it stands for gives the same bytes, so it is the C library's copy.
void FastMemCopy(void* dst, const void* src, size_t count);

// True when the processor has MMX and the plain path is not forced.
bool CheckMMX();

// For tests and benchmarks: makes CheckMMX answer false while set.
void SetForcePlainPixelPath(bool force);

enum class SimdLevel : int {
    kScalar = 0,
    kSSE2 = 1,
    kAVX2 = 2,
};

// The instruction set the row loops use.
SimdLevel PixelSimdLevel();
// What the processor supports, before any switch.
SimdLevel CpuSimdLevel();
// For tests and benchmarks: caps PixelSimdLevel at limit (kAVX2 lifts the cap).
void SetPixelSimdLimit(SimdLevel limit);

// The level left by a PELORUS_DISABLE_SIMD value (null for unset) on a processor that supports
// cpuLevel. Unknown words are ignored; when `unknown` is given it gets them, each quoted, separated
// by ", " (empty when there are none). The first use of the pixel code reports them on standard error.
SimdLevel ParseDisableSimd(const char* value, SimdLevel cpuLevel, std::string* unknown = nullptr);
