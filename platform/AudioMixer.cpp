/*
 * Mixes PCM buffers into one interleaved stereo stream and gives callers SoundBuffer handles to
 * control them. Each MixerBuffer owns a Voice and lists it in the shared Core; Mix walks that list
 * in chunks, MixVoice adds a playing voice to a float accumulator through Accumulate, and the sum
 * is clamped to 16 bits. Core's one mutex guards the list, the PCM and the changing voice state
 * between callers and the mixing thread. Events reached by the cursors are gathered under it and
 * set once it is released. Callers write PCM by Lock, filling the scratch copy, then Unlock.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace platform {
namespace {

constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;
constexpr uint32_t kMinBytes = 4;
constexpr uint32_t kMaxBytes = 0x0FFFFFFF;
// Frames mixed per pass over the buffers; bounds the accumulator.
constexpr size_t kChunkFrames = 1024;
// Lock and Unlock copy in pieces of this size, so that the mixing thread never waits for more than
// one piece.
constexpr size_t kCopyPiece = 64 * 1024;
// Cursors move in exact steps of rate / 44100 source frames per output frame: a whole frame
// index and a phase counted in 1/44100 of a frame, so that no rate drifts however long it plays.
constexpr uint32_t kOutRate = AudioDevice::kMixFormat.sampleRate;

// The PCM of a buffer and its duplicates, as 16-bit words so that the mixer reads whole samples;
// the bytes callers lock are the same memory seen as bytes.
struct Pcm {
    std::vector<int16_t> words;
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
};

struct Notify {
    uint32_t frame;  // the frame the cursor reaches when it passes the offset
    std::shared_ptr<Event> event;
};

// One buffer's playing state. The pcm pointer, format, size, frames, control flags and rate are
// filled in before the voice is listed in Core and stay fixed, so they are read without the mutex;
// the cursor, the playing flags, the volume and the notifies change and need it.
struct Voice {
    std::shared_ptr<Pcm> pcm;
    PcmFormat format;
    uint32_t size = 0;
    uint32_t frames = 0;
    bool controlVolume = false;
    bool controlNotify = false;
    uint32_t frame = 0;  // the cursor: the next frame to play, below frames
    uint32_t phase = 0;  // 0 .. kOutRate - 1: how far past frame, in 1/kOutRate of a frame
    uint32_t rate = 0;   // source frames per kOutRate output frames
    bool playing = false;
    bool looping = false;
    bool lost = false;
    int32_t volume = 0;
    float gain = 1.0f;
    std::vector<Notify> notifies;
};

// The minimum maps to exactly 0 rather than the 0.00001 the formula would give, which lets
// MixVoice skip the adding. Above it, -2000 gives 0.1 and 0 gives 1.
float GainOf(int32_t hundredthsDb)
{
    if (hundredthsDb <= kAudioVolumeMin) return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void SetResult(AudioResult* out, AudioResult r)
{
    if (out) *out = r;
}

}  // namespace

// Held by the mixer and by its buffers through shared_ptr, so a buffer destroyed after the mixer
// can still take itself off the list. The voices are not owned here.
struct AudioMixer::Core {
    mutable std::mutex mutex;
    std::vector<Voice*> voices;
    uint64_t framesMixed = 0;
};

namespace {

class MixerBuffer final : public SoundBuffer {
public:
    MixerBuffer(std::shared_ptr<AudioMixer::Core> core, std::unique_ptr<Voice> voice)
        : mCore(std::move(core)), mVoice(std::move(voice))
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        mCore->voices.push_back(mVoice.get());
    }

    ~MixerBuffer() override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        auto& v = mCore->voices;
        v.erase(std::find(v.begin(), v.end(), mVoice.get()));
    }

    const AudioMixer::Core* CoreOf() const { return mCore.get(); }
    Voice& VoiceOf() const { return *mVoice; }

    PcmFormat Format() const override { return mVoice->format; }
    uint32_t Size() const override { return mVoice->size; }

    AudioResult Lock(uint32_t offset, uint32_t bytes, LockedSpans& out, bool entireBuffer) override
    {
        out = {};
        const uint32_t size = mVoice->size;
        if (entireBuffer) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return AudioResult::invalidParam;
        {
            std::lock_guard<std::mutex> g(mCore->mutex);
            if (mLocked) return AudioResult::invalidCall;
            if (mVoice->lost) return AudioResult::bufferLost;
            // Claimed before the mutex is let go, so a second Lock is refused while the allocation
            // below runs without holding up the mixer.
            mLocked = true;
        }
        // Splits at the end of the buffer: with size 1000, offset 900 and 300 bytes, first is 100
        // and second is 200, read from offset 0. Both parts lie end to end in mScratch.
        const uint32_t first = std::min(bytes, size - offset);
        const uint32_t second = bytes - first;
        try {
            mScratch.resize(bytes);
        } catch (const std::bad_alloc&) {
            std::lock_guard<std::mutex> g(mCore->mutex);
            mLocked = false;
            return AudioResult::outOfMemory;
        }
        Copy(offset, mScratch.data(), first, false);
        Copy(0, mScratch.data() + first, second, false);
        mOffset = offset;
        mFirst = first;
        mSecond = second;
        out.first = std::span<uint8_t>(mScratch.data(), first);
        if (second) out.second = std::span<uint8_t>(mScratch.data() + first, second);
        return AudioResult::ok;
    }

    AudioResult Unlock(const LockedSpans& written) override
    {
        {
            std::lock_guard<std::mutex> g(mCore->mutex);
            if (!mLocked) return AudioResult::invalidCall;
        }
        // Spans must start where Lock's did and be no longer. On a mismatch the lock stays held,
        // so the caller can still call Unlock with proper spans.
        const bool firstOk = written.first.empty() ||
                             (written.first.data() == mScratch.data() && written.first.size() <= mFirst);
        const bool secondOk = written.second.empty() ||
                              (written.second.data() == mScratch.data() + mFirst && written.second.size() <= mSecond);
        if (!firstOk || !secondOk) return AudioResult::invalidParam;
        bool lost;
        {
            std::lock_guard<std::mutex> g(mCore->mutex);
            lost = mVoice->lost;
        }
        // For a buffer lost since Lock the written data is dropped, but the lock is still given up
        // and the caller is told through bufferLost.
        if (!lost) {
            Copy(mOffset, mScratch.data(), written.first.size(), true);
            Copy(0, mScratch.data() + mFirst, written.second.size(), true);
        }
        // A whole-buffer lock of a long sound need not stay allocated beside the sound.
        if (mScratch.capacity() > 1024 * 1024) {
            mScratch.clear();
            mScratch.shrink_to_fit();
        }
        // Cleared last, since another thread's Lock may resize mScratch as soon as mLocked is
        // false.
        std::lock_guard<std::mutex> g(mCore->mutex);
        mLocked = false;
        return lost ? AudioResult::bufferLost : AudioResult::ok;
    }

    AudioResult Play(bool looping) override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        if (mVoice->lost) return AudioResult::bufferLost;
        mVoice->looping = looping;
        mVoice->playing = true;
        return AudioResult::ok;
    }

    AudioResult Stop() override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        mVoice->playing = false;
        return AudioResult::ok;
    }

    uint32_t GetStatus() const override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        uint32_t s = 0;
        if (mVoice->playing) s |= audio_status::playing;
        if (mVoice->playing && mVoice->looping) s |= audio_status::looping;
        if (mVoice->lost) s |= audio_status::bufferLost;
        return s;
    }

    AudioResult GetCurrentPosition(uint32_t* play, uint32_t* write) const override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        const uint32_t at = mVoice->frame * mVoice->format.BlockAlign();
        if (play) *play = at;
        if (write) *write = at;
        return AudioResult::ok;
    }

    AudioResult SetCurrentPosition(uint32_t offset) override
    {
        if (offset >= mVoice->size) return AudioResult::invalidParam;
        std::lock_guard<std::mutex> g(mCore->mutex);
        const uint32_t frame = offset / mVoice->format.BlockAlign();
        // An offset in a partial last frame rounds to one past the last whole frame; the modulo
        // sends it to 0 and keeps the cursor below frames. With 10 bytes of stereo, offset 9 gives
        // 2 % 2 = 0.
        mVoice->frame = frame % mVoice->frames;
        mVoice->phase = 0;
        return AudioResult::ok;
    }

    AudioResult SetVolume(int32_t hundredthsDb) override
    {
        if (!mVoice->controlVolume) return AudioResult::controlUnavailable;
        if (hundredthsDb < kAudioVolumeMin || hundredthsDb > kAudioVolumeMax) return AudioResult::invalidParam;
        const float gain = GainOf(hundredthsDb);
        std::lock_guard<std::mutex> g(mCore->mutex);
        mVoice->volume = hundredthsDb;
        mVoice->gain = gain;
        return AudioResult::ok;
    }

    int32_t GetVolume() const override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        return mVoice->volume;
    }

    AudioResult SetNotificationPositions(std::span<const NotifyPosition> positions) override
    {
        if (!mVoice->controlNotify) return AudioResult::controlUnavailable;
        // Built in full before anything is replaced, so a bad offset, a null event or a playing
        // buffer leaves the old positions in force.
        std::vector<Notify> list;
        list.reserve(positions.size());
        const uint32_t align = mVoice->format.BlockAlign();
        for (const NotifyPosition& p : positions) {
            if (p.offset >= mVoice->size || !p.event) return AudioResult::invalidParam;
            // The cursor reaches the offset at the first frame that starts at or after it.
            const uint32_t frame = (p.offset + align - 1) / align;
            // In stereo, offset 6 rounds up to frame 2. An offset inside the last whole frame
            // rounds up past it and wraps to 0, the frame a looping cursor reaches next.
            list.push_back(Notify{frame % mVoice->frames, p.event});
        }
        std::lock_guard<std::mutex> g(mCore->mutex);
        if (mVoice->playing) return AudioResult::invalidCall;
        mVoice->notifies = std::move(list);
        return AudioResult::ok;
    }

    AudioResult Restore() override
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        // LoseAllBuffers has already zeroed the samples, so only the flag changes. Each duplicate
        // has its own flag and needs its own Restore.
        mVoice->lost = false;
        return AudioResult::ok;
    }

private:
    // Copies between the PCM and the lock's scratch, a piece at a time under the mutex.
    void Copy(uint32_t at, uint8_t* scratch, size_t bytes, bool toPcm)
    {
        size_t done = 0;
        while (done < bytes) {
            const size_t n = std::min(kCopyPiece, bytes - done);
            // Taken anew for each piece, three times for 150 KiB, so the mixer can run in between
            // and may play a range that is only partly written.
            std::lock_guard<std::mutex> g(mCore->mutex);
            uint8_t* pcm = mVoice->pcm->Bytes() + at + done;
            if (toPcm) {
                std::memcpy(pcm, scratch + done, n);
            } else {
                std::memcpy(scratch + done, pcm, n);
            }
            done += n;
        }
    }

    std::shared_ptr<AudioMixer::Core> mCore;
    std::unique_ptr<Voice> mVoice;
    // Lock state: mLocked under the mutex; the rest belongs to the thread that holds the lock.
    bool mLocked = false;
    std::vector<uint8_t> mScratch;
    uint32_t mOffset = 0;
    uint32_t mFirst = 0;
    uint32_t mSecond = 0;
};

// Adds m output frames of one buffer into acc, starting at its cursor; m is chosen so that a
// buffer that does not loop stays inside its frames.
template <int Channels>
void Accumulate(const Voice& v, float* acc, size_t m)
{
    const int16_t* s = v.pcm->words.data();
    const float g = v.gain;
    uint32_t idx = v.frame;
    if (v.rate == kOutRate && v.phase == 0) {
        // Same rate: runs of whole frames up to the wrap.
        size_t i = 0;
        while (i < m) {
            const size_t run = std::min<size_t>(m - i, v.frames - idx);
            const int16_t* src = s + static_cast<size_t>(idx) * Channels;
            float* dst = acc + 2 * i;
            for (size_t k = 0; k < run; ++k) {
                if constexpr (Channels == 1) {
                    const float x = src[k] * g;
                    dst[2 * k] += x;
                    dst[2 * k + 1] += x;
                } else {
                    dst[2 * k] += src[2 * k] * g;
                    dst[2 * k + 1] += src[2 * k + 1] * g;
                }
            }
            i += run;
            idx += static_cast<uint32_t>(run);
            if (idx >= v.frames) idx = 0;
        }
        return;
    }
    // One output frame moves the cursor by whole frames plus rem in phase: 48000 Hz gives 1 and
    // 3900; 22050 Hz gives 0 and 22050, so each source frame spans two outputs. MixVoice works out
    // the same movement in one step, so the two must change together.
    const uint32_t whole = v.rate / kOutRate;
    const uint32_t rem = v.rate % kOutRate;
    const uint32_t last = v.frames - 1;
    uint32_t phase = v.phase;
    for (size_t i = 0; i < m; ++i) {
        // The neighbour to interpolate towards: a loop blends its last frame into its first, while
        // a buffer that plays once holds its last sample, since frame 0 will not follow.
        const uint32_t nx = idx < last ? idx + 1 : (v.looping ? 0 : idx);
        const float fr = static_cast<float>(phase) * (1.0f / kOutRate);
        if constexpr (Channels == 1) {
            const float a = s[idx];
            const float x = (a + (s[nx] - a) * fr) * g;
            acc[2 * i] += x;
            acc[2 * i + 1] += x;
        } else {
            const float l = s[2 * idx];
            const float r = s[2 * idx + 1];
            acc[2 * i] += (l + (s[2 * nx] - l) * fr) * g;
            acc[2 * i + 1] += (r + (s[2 * nx + 1] - r) * fr) * g;
        }
        // At high rates one step can cross a very short buffer more than once, hence a loop for
        // the wrap below rather than a single subtraction.
        idx += whole;
        phase += rem;
        if (phase >= kOutRate) {
            phase -= kOutRate;
            ++idx;
        }
        while (idx >= v.frames) idx -= v.frames;
    }
}

// Mixes n output frames of a playing buffer and moves its cursor; adds the events it reached.
void MixVoice(Voice& v, float* acc, size_t n, std::vector<std::shared_ptr<Event>>& fired)
{
    const uint32_t c0 = v.frame;
    size_t m = n;
    bool ends = false;
    if (!v.looping) {
        // Output frames until the cursor has left the last frame.
        const uint64_t toEnd = static_cast<uint64_t>(v.frames - v.frame) * kOutRate - v.phase;
        // Rounded up to the first output frame at which the cursor is past the end: 10 frames left
        // at 22050 Hz and phase 0 give 441000 / 22050 = 20.
        const uint64_t need = (toEnd + v.rate - 1) / v.rate;
        if (need <= n) {
            m = static_cast<size_t>(need);
            ends = true;
        }
    }
    // Silence skips only the adding: the cursor still moves and notifications still fire, so a
    // muted stream keeps being refilled and ends on time.
    if (v.gain != 0.0f) {
        if (v.format.channels == 1) {
            Accumulate<1>(v, acc, m);
        } else {
            Accumulate<2>(v, acc, m);
        }
    }
    uint64_t advanced;  // frames the cursor moved on
    if (ends) {
        // Counts only as far as the last frame, so the return to 0 does not pass for a wrap and
        // fire a notification at frame 0.
        advanced = v.frames - 1 - c0;
        v.playing = false;
        v.frame = 0;
        v.phase = 0;
    } else {
        const uint64_t total = v.phase + static_cast<uint64_t>(m) * v.rate;
        advanced = total / kOutRate;
        v.phase = static_cast<uint32_t>(total % kOutRate);
        v.frame = static_cast<uint32_t>((c0 + advanced) % v.frames);
    }
    if (advanced == 0) return;
    for (const Notify& nt : v.notifies) {
        // Distance ahead of the old cursor, from 1 to frames: with 100 frames and the cursor at
        // 90, frame 5 lies 15 ahead and frame 90 itself a full turn of 100. A position where
        // playing starts therefore does not fire at once.
        const uint64_t d = (static_cast<uint64_t>(nt.frame) + v.frames - c0 - 1) % v.frames + 1;
        if (d <= advanced) fired.push_back(nt.event);
    }
}

bool ValidFormat(const PcmFormat& f)
{
    return f.bitsPerSample == 16 && (f.channels == 1 || f.channels == 2) && f.sampleRate >= kMinRate &&
           f.sampleRate <= kMaxRate;
}

}  // namespace

// The accumulator holds left and right for each frame of a chunk. Mix clears mFired without giving
// up its storage, so the reserve spares the mixing thread allocations while few events fire.
AudioMixer::AudioMixer() : mCore(std::make_shared<Core>()), mAccum(2 * kChunkFrames) { mFired.reserve(64); }

AudioMixer::~AudioMixer() = default;

std::unique_ptr<SoundBuffer> AudioMixer::CreateBuffer(const SoundBufferDesc& desc, AudioResult* result)
{
    if (!ValidFormat(desc.format) || desc.bytes < kMinBytes || desc.bytes > kMaxBytes ||
        desc.bytes < desc.format.BlockAlign()) {
        SetResult(result, AudioResult::invalidParam);
        return nullptr;
    }
    auto voice = std::make_unique<Voice>();
    try {
        voice->pcm = std::make_shared<Pcm>();
        // Rounds an odd size up so that the last byte has storage: 5 bytes take 3 words. The zeros
        // are silence.
        voice->pcm->words.assign((desc.bytes + 1) / 2, 0);
    } catch (const std::bad_alloc&) {
        SetResult(result, AudioResult::outOfMemory);
        return nullptr;
    }
    voice->format = desc.format;
    voice->size = desc.bytes;
    voice->frames = desc.bytes / desc.format.BlockAlign();
    voice->controlVolume = desc.controlVolume;
    voice->controlNotify = desc.controlPositionNotify;
    voice->rate = desc.format.sampleRate;
    SetResult(result, AudioResult::ok);
    return std::make_unique<MixerBuffer>(mCore, std::move(voice));
}

std::unique_ptr<SoundBuffer> AudioMixer::DuplicateBuffer(const SoundBuffer& source, AudioResult* result)
{
    const auto* from = dynamic_cast<const MixerBuffer*>(&source);
    if (!from || from->CoreOf() != mCore.get()) {
        SetResult(result, AudioResult::invalidParam);
        return nullptr;
    }
    auto voice = std::make_unique<Voice>();
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        const Voice& src = from->VoiceOf();
        if (src.lost) {
            SetResult(result, AudioResult::bufferLost);
            return nullptr;
        }
        // The samples are shared, not copied. Cursor, playing state and notifications keep a new
        // Voice's defaults, so the duplicate starts stopped at 0 with no events.
        voice->pcm = src.pcm;
        voice->format = src.format;
        voice->size = src.size;
        voice->frames = src.frames;
        voice->controlVolume = src.controlVolume;
        voice->controlNotify = src.controlNotify;
        voice->rate = src.rate;
        voice->volume = src.volume;
        voice->gain = src.gain;
    }
    SetResult(result, AudioResult::ok);
    return std::make_unique<MixerBuffer>(mCore, std::move(voice));
}

std::span<const std::shared_ptr<Event>> AudioMixer::Mix(int16_t* out, size_t frames, AudioSink* sink)
{
    mFired.clear();
    {
        std::lock_guard<std::mutex> g(mCore->mutex);
        size_t done = 0;
        while (done < frames) {
            const size_t n = std::min(kChunkFrames, frames - done);
            float* acc = mAccum.data();
            std::fill(acc, acc + 2 * n, 0.0f);
            for (Voice* v : mCore->voices) {
                if (v->playing) MixVoice(*v, acc, n, mFired);
            }
            int16_t* o = out + 2 * done;
            for (size_t i = 0; i < 2 * n; ++i) {
                // Only the finished sum is clamped, so voices of opposite sign can still cancel:
                // 30000 + 20000 - 25000 gives 25000 in whatever order they are added.
                const float x = std::clamp(acc[i], -32768.0f, 32767.0f);
                o[i] = static_cast<int16_t>(std::lrint(x));
            }
            done += n;
        }
        mCore->framesMixed += frames;
    }
    // The sink and the events are served after the mutex is released, so a thread woken by an
    // event can lock its buffer at once. The shared pointers in mFired keep the events alive even
    // if a buffer has dropped them meanwhile.
    if (sink) sink->WriteFrames(out, frames);
    for (const auto& e : mFired) e->Set();
    return mFired;
}

void AudioMixer::LoseAllBuffers()
{
    std::lock_guard<std::mutex> g(mCore->mutex);
    std::unordered_set<Pcm*> cleared;
    for (Voice* v : mCore->voices) {
        v->lost = true;
        v->playing = false;
        // Duplicates share one Pcm, so the set has it zeroed once. Cursors stay where they were.
        if (cleared.insert(v->pcm.get()).second) std::fill(v->pcm->words.begin(), v->pcm->words.end(), 0);
    }
}

uint64_t AudioMixer::FramesMixed() const
{
    std::lock_guard<std::mutex> g(mCore->mutex);
    return mCore->framesMixed;
}

}  // namespace platform
