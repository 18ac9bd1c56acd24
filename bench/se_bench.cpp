// Decode latency of an effect: CSEBuffer::Read of an effect that no entry holds yet, which reads
// the file from the SE source and decodes it whole into its buffer. Effects of 1, 5 and 30 s,
// 44.1 kHz stereo, made with libvorbisenc at start. Reported per Read, with the PCM bytes made.
//   pelorus-bench --benchmark_filter='BM_SeRead'
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "base/FileJoin.h"
#include "media/DSound.h"
#include "media/SEBuffer.h"
#include "platform/Clock.h"
#include "platform/headless/null_audio_device.h"
#include "support/ArchiveFixture.h"
#include "support/OggFixture.h"

namespace {

// One install with an SE folder holding an effect of each length, made once.
struct Effects {
    Effects()
    {
        archive_fixture::MakeDir(dir.native() + "/SE");
        for (int seconds : {1, 5, 30}) {
            const std::string name = "SE" + std::to_string(seconds);
            archive_fixture::WriteBytes(dir.native() + "/SE/" + name + ".OGG",
                                        ogg_fixture::Encode(44100, 2, 44100 * static_cast<uint32_t>(seconds)));
        }
        source.Initialize(dir.engine().c_str(), "SE", ".OGG");
        sound.Initialize(std::make_unique<platform::NullAudioDevice>(clock), clock, 44100, 2, 16);
    }
    archive_fixture::TempDir dir;
    CFileJoin source;
    platform::DrivenClock clock;
    CDSound sound;
};

Effects& TheEffects()
{
    static Effects effects;
    return effects;
}

void BM_SeRead(benchmark::State& state)
{
    Effects& fx = TheEffects();
    const std::string name = "SE" + std::to_string(state.range(0));
    CSEBuffer se;
    se.Initialize(&fx.sound, &fx.source);
    for (auto _ : state) {
        const int id = se.Read(name.c_str());
        if (id <= 0) {
            state.SkipWithError("the effect could not be read");
            break;
        }
        state.PauseTiming();
        // Free it and let the sweep release its entry, so that the next Read decodes again.
        se.Free(id);
        se.Move(10001);
        se.Move(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 44100 * 4);
}
BENCHMARK(BM_SeRead)->Arg(1)->Arg(5)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
