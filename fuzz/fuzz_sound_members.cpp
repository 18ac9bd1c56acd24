// Ogg Vorbis members as the three players take them on the null sound device: the effect read
// whole and played looped, the music streamed looped through its buffer, the voice played once,
// each for a few frames of a driven clock, then stopped and freed. What must hold: besides the
// sanitizers, a player that took the file names it, and one that refused it plays nothing.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/DataSourceId.h"
#include "base/FileJoin.h"
#include "media/BGMBuffer.h"
#include "media/DSound.h"
#include "media/SEBuffer.h"
#include "media/VoiceBuffer.h"
#include "platform/Clock.h"
#include "platform/headless/null_audio_device.h"
#include "support/FuzzSupport.h"
#include "support/OggSeeds.h"

std::vector<std::string> FuzzSeeds() { return fuzz::OggSeeds(); }

namespace {

struct Rig {
    Rig()
    {
        const fuzz::Install& install = fuzz::Install::Get();
        platform::NullAudioOptions options;
        // Each mix waits for the music's stream thread, so that a run does not depend on timing.
        options.waitForNotifyConsumers = true;
        if (!dsound.Initialize(std::make_unique<platform::NullAudioDevice>(clock, options), clock, 44100, 2, 16))
            __builtin_trap();
        for (DataSourceId id : {DS_SE, DS_BGM, DS_VOICE})
            if (!sources[id].Initialize(install.Engine().c_str(), fuzz::SourceName(id), fuzz::SourceExt(id)))
                __builtin_trap();
        se.Initialize(&dsound, &sources[DS_SE]);
        bgm.Initialize(&dsound, &sources[DS_BGM]);
        voice.Initialize(&dsound, &sources[DS_VOICE]);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(kFrameMs);
            dsound.Pump();
            se.Move(kFrameMs);
            bgm.Move(kFrameMs);
        }
    }

    static constexpr uint32_t kFrameMs = 33;
    platform::DrivenClock clock;
    CDSound dsound;
    CFileJoin sources[DS_COUNT];
    CSEBuffer se;
    CBGMBuffer bgm;
    CVoiceBuffer voice;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A rig of its own for each input: the players' stream threads end with it, so that none is
    // left waiting when the process exits.
    auto rig = std::make_unique<Rig>();
    const fuzz::Install& install = fuzz::Install::Get();
    const std::string bytes = fuzz::Bytes(data, size);
    for (DataSourceId id : {DS_SE, DS_BGM, DS_VOICE})
        if (!install.Put(fuzz::SourceName(id), std::string("FZ") + fuzz::SourceExt(id), bytes)) __builtin_trap();

    const int id = rig->se.Read("FZ");
    if (id != 0) {
        if (std::strcmp(rig->se.GetName(id), "FZ") != 0) __builtin_trap();
        rig->se.Play(id, 0, true);
    }
    const bool music = rig->bgm.Read("FZ");
    if (music) rig->bgm.Play(size % 2 ? 100 : 0, true);
    const bool voice = rig->voice.Read("FZ");
    if (voice) rig->voice.Play(0, false);
    rig->Frames(6);
    if (id != 0) rig->se.Stop(id, 0);
    rig->bgm.Stop(0);
    rig->voice.Stop(0);
    rig->Frames(1);
    if (rig->bgm.IsPlay()) __builtin_trap();
    if (id != 0) rig->se.Free(id);
    return 0;
}
