// The mixer's cost: 10 ms of output (441 frames) with 1, 8 or 32 buffers playing, half of them at
// rates that need resampling (22050 Hz mono and 32000 Hz stereo), all at a volume below full.
// The goal is 32 buffers in under 5% of the 10 ms, i.e. under 500 us an iteration, on one core.
//   pelorus-bench --benchmark_filter='BM_Mixer'
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/AudioMixer.h"

namespace {

using platform::AudioMixer;
using platform::PcmFormat;
using platform::SoundBuffer;

std::unique_ptr<SoundBuffer> MakeLoopingSine(AudioMixer& mixer, PcmFormat format, double hz)
{
    platform::SoundBufferDesc d;
    d.format = format;
    d.bytes = format.BytesPerSecond();  // one second
    auto b = mixer.CreateBuffer(d, nullptr);
    platform::LockedSpans s;
    b->Lock(0, 0, s, true);
    const size_t samples = s.first.size() / 2;
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i / format.channels) / format.sampleRate;
        const auto v = static_cast<int16_t>(4000 * std::sin(2 * 3.14159265358979 * hz * t));
        std::memcpy(s.first.data() + 2 * i, &v, 2);
    }
    b->Unlock(s);
    b->SetVolume(-600);
    b->Play(true);
    return b;
}

void BM_Mixer(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    AudioMixer mixer;
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    for (int i = 0; i < count; ++i) {
        PcmFormat f{44100, 2, 16};
        if (i % 2 == 1) f = (i % 4 == 1) ? PcmFormat{22050, 1, 16} : PcmFormat{32000, 2, 16};
        buffers.push_back(MakeLoopingSine(mixer, f, 220.0 + 55.0 * i));
    }
    std::vector<int16_t> out(2 * 441);
    for (auto _ : state) {
        mixer.Mix(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    // Buffer frames mixed: items per second divided by 44100 gives buffers kept up with.
    state.SetItemsProcessed(state.iterations() * 441 * count);
}
BENCHMARK(BM_Mixer)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
