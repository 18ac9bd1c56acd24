/*
 * Works out once what the processor offers and combines it with the run-time switches to answer
 * which blend variant and which row loops to use. The CPUID flags feed CheckMMX; the probed level
 * passes through the environment's word list and then the limit in PixelSimdLevel. Hardware and
 * environment results sit in function-local statics, while the two atomics are read again on each
 * query, so a setter takes effect at the next call.
 */
#include "graphics/CPUFeature.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define PELORUS_X86 1
#endif

#include "base/ExecLog.h"

namespace {

uint32_t ReadCpuFlags()
{
    uint32_t flags = 0;
#ifdef PELORUS_X86
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when the leaf is not supported; the flags then stay 0 and CheckMMX
    // answers false.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        if (edx & (1u << 23)) {
            flags |= CCPUFeature::kMMX;
        }
        if (edx & (1u << 25)) {
            flags |= CCPUFeature::kSSE;
        }
    }
#endif
    return flags;
}

SimdLevel ProbeSimdLevel()
{
#ifdef PELORUS_X86
    __builtin_cpu_init();
    // The AVX2 file is also built with BMI; libgcc checks that the OS saves the YMM registers.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) {
        return SimdLevel::kAVX2;
    }
    if (__builtin_cpu_supports("sse2")) {
        return SimdLevel::kSSE2;
    }
#endif
    return SimdLevel::kScalar;
}

std::atomic<bool> gForcePlain{false};
std::atomic<int> gSimdLimit{static_cast<int>(SimdLevel::kAVX2)};

SimdLevel EnvSimdLevel()
{
    // The initialiser runs once, so later changes to the environment have no effect and the
    // warning appears at most once.
    static const SimdLevel level = [] {
        std::string unknown;
        const SimdLevel parsed = ParseDisableSimd(std::getenv("PELORUS_DISABLE_SIMD"), CpuSimdLevel(), &unknown);
        // A misspelt word would leave the fast paths on unnoticed.
        if (!unknown.empty()) {
            std::fprintf(stderr, "PELORUS_DISABLE_SIMD: ignoring %s (the words are avx2 and sse2)\n", unknown.c_str());
        }
        return parsed;
    }();
    return level;
}

}  // namespace

CCPUFeature::CCPUFeature() : m_flags(ReadCpuFlags()) {}

const CCPUFeature& CCPUFeature::Get()
{
    static const CCPUFeature feature;
    return feature;
}

void FastMemCopy(void* dst, const void* src, size_t count)
{
    // memcpy requires valid pointers even for a size of 0, so an empty copy must not reach it.
    if (count != 0) {
        std::memcpy(dst, src, count);
    }
}

bool CheckMMX()
{
    static const bool hasMMX = CCPUFeature::Get().Has(CCPUFeature::kMMX);
    return hasMMX && !gForcePlain.load(std::memory_order_relaxed);
}

void SetForcePlainPixelPath(bool force)
{
    AddExecLog("SetForcePlainPixelPath");
    gForcePlain.store(force, std::memory_order_relaxed);
}

SimdLevel CpuSimdLevel()
{
    static const SimdLevel level = ProbeSimdLevel();
    return level;
}

SimdLevel PixelSimdLevel()
{
    const int env = static_cast<int>(EnvSimdLevel());
    const int limit = gSimdLimit.load(std::memory_order_relaxed);
    // The smaller level wins, so a limit can lower the level but not raise it: env 2 (AVX2) with
    // limit 1 (SSE2) gives 1.
    return static_cast<SimdLevel>(env < limit ? env : limit);
}

void SetPixelSimdLimit(SimdLevel limit)
{
    AddExecLog("SetPixelSimdLimit");
    gSimdLimit.store(static_cast<int>(limit), std::memory_order_relaxed);
}

SimdLevel ParseDisableSimd(const char* value, SimdLevel cpuLevel, std::string* unknown)
{
    AddExecLog("ParseDisableSimd");
    // Cleared before the null check, so a reused string holds no old words when the variable is
    // unset.
    if (unknown != nullptr) {
        unknown->clear();
    }
    int level = static_cast<int>(cpuLevel);
    if (value == nullptr) {
        return cpuLevel;
    }
    std::string_view rest(value);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!word.empty() && word.front() == ' ') {
            word.remove_prefix(1);
        }
        while (!word.empty() && word.back() == ' ') {
            word.remove_suffix(1);
        }
        // The level test keeps the word order irrelevant: after "sse2" has set 0, a later "avx2"
        // must not lift it back to 1. That "avx2" falls through to the last branch, which excludes
        // it from the unknown words.
        if (word == "avx2" && level > static_cast<int>(SimdLevel::kSSE2)) {
            level = static_cast<int>(SimdLevel::kSSE2);
        } else if (word == "sse2") {
            level = static_cast<int>(SimdLevel::kScalar);
        } else if (!word.empty() && word != "avx2" && unknown != nullptr) {
            *unknown += (unknown->empty() ? "\"" : ", \"") + std::string(word) + "\"";
        }
    }
    return static_cast<SimdLevel>(level);
}
