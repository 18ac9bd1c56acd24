#include "media/BGMBuffer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "base/ExecLog.h"
#include "media/DSound.h"
#include "media/VolumeTable.h"
#include "platform/FileSystem.h"

namespace {

// How long a stop waits for a refill under way; a refill holds the lock throughout, so this is
// only a bound for a thread that cannot be scheduled.
constexpr uint32_t kIdleWaitMs = 5000;
// After a playing track stops at once, the next one starts no sooner than this.
constexpr uint32_t kRestartGapMs = 100;

std::string_view CutAtDot(const char* name)
{
    if (!name) return {};
    const char* dot = std::strchr(name, '.');
    return dot ? std::string_view(name, static_cast<size_t>(dot - name)) : std::string_view(name);
}

}  // namespace

CBGMBuffer::CBGMBuffer() { AddExecLog("CBGMBuffer::CBGMBuffer"); }

CBGMBuffer::~CBGMBuffer()
{
    AddExecLog("CBGMBuffer::~CBGMBuffer");
    Release();
}

bool CBGMBuffer::Initialize(CDSound* device, CFileJoin* source)
{
    AddExecLog("CBGMBuffer::Initialize");
    Release();
    mDevice = nullptr;
    mSource = source;
    mMute = false;
    mVolume = 255;
    mLoweredVolume = 255;
    mDuckAmount = 0;
    mLoop = true;
    mPlaying = false;
    mAtEnd = false;
    mPaused = false;
    mPauseCount = 0;
    mFadeMode = 0;
    mFadeDuration = 0;
    mFadeElapsed = 0;
    mSkipFade = false;
    for (auto& e : mEvents) e = std::make_shared<platform::Event>(true, false);
    mIdle.Reset();
    mQuit = false;
    try {
        mThread = std::thread(&CBGMBuffer::StreamThread, this);
    } catch (const std::system_error&) {
        return false;  // and no device: nothing may wait for a thread that is not there
    }
    mDevice = device && device->GetDevice() ? device : nullptr;
    return true;
}

void CBGMBuffer::Release()
{
    AddExecLog("CBGMBuffer::Release");
    Stop(0);
    StreamClose();
    if (mThread.joinable()) {
        mQuit = true;
        for (auto& e : mEvents) e->Set();
        mThread.join();
    }
    {
        std::lock_guard<std::mutex> g(mLock);
        mBuffer.reset();
    }
    mPlaying = false;
    mCache.reset();
    mCacheName.clear();
}

bool CBGMBuffer::CmpFName(const char* a, const char* b)
{
    AddExecLog("CBGMBuffer::CmpFName");
    const std::string_view x = CutAtDot(a), y = CutAtDot(b);
    return platform::CompareNoCase(x, y) == 0;
}

bool CBGMBuffer::CheckPlaying(const char* name) const
{
    AddExecLog("CBGMBuffer::CheckPlaying");
    return mPlaying && CmpFName(name, mName.c_str());
}

bool CBGMBuffer::Cache(const char* name)
{
    AddExecLog("CBGMBuffer::Cache");
    mCache.reset();
    mCacheName.clear();
    if (!name || std::strlen(name) > kMaxName) return false;
    if (!ReadMemberBytes(mSource, name, mCache)) return false;
    mCacheName = name;
    return true;
}

void CBGMBuffer::StreamClose()
{
    AddExecLog("CBGMBuffer::StreamClose");
    std::lock_guard<std::mutex> g(mLock);
    // The decoder reads the file: it goes first.
    mStream.Clear();
    mFile.reset();
    mName.clear();
}

bool CBGMBuffer::Read(const char* name)
{
    AddExecLog("CBGMBuffer::Read");
    if (!mDevice) return false;
    const bool wasPlaying = mPlaying;
    Stop(0);
    StreamClose();
    if (wasPlaying) mDevice->GetClock().SleepMs(kRestartGapMs);
    if (!name || std::strlen(name) > kMaxName) return false;

    MemberBytes file;
    if (!mCache.empty() && CmpFName(name, mCacheName.c_str())) {
        file = std::move(mCache);
        mCache.reset();
        mCacheName.clear();
    } else if (!ReadMemberBytes(mSource, name, file)) {
        return false;
    }

    platform::PcmFormat format;
    {
        std::lock_guard<std::mutex> g(mLock);
        mFile = std::move(file);
        if (!mStream.Open(mFile.bytes.get(), mFile.size)) return false;
        format = mStream.Format();
        if (mBuffer && !(mBuffer->Format() == format)) mBuffer.reset();
    }

    if (!mBuffer) {
        const uint64_t bytes = uint64_t{format.BytesPerSecond()} * kBufferMs / 1000;
        if (bytes == 0 || bytes > UINT32_MAX) return false;
        platform::SoundBufferDesc desc;
        desc.format = format;
        desc.bytes = static_cast<uint32_t>(bytes);
        desc.controlVolume = true;
        desc.controlPositionNotify = true;
        auto buffer = mDevice->GetDevice()->CreateBuffer(desc);
        if (!buffer) return false;
        const uint32_t quarter = desc.bytes / 4;
        std::array<platform::NotifyPosition, 4> positions;
        for (uint32_t k = 0; k < 4; ++k) {
            positions[k] = {(k + 1) * quarter - format.BlockAlign(), mEvents[k]};
        }
        if (buffer->SetNotificationPositions(positions) != platform::AudioResult::ok) return false;
        std::lock_guard<std::mutex> g(mLock);
        mBuffer = std::move(buffer);
        mQuarter = quarter;
    }
    mDevice->SoundBufferFillZero(*mBuffer);
    mName = std::string(CutAtDot(name));
    mCache.reset();
    mCacheName.clear();
    return true;
}

bool CBGMBuffer::Play(uint32_t fadeInMs, bool loop)
{
    AddExecLog("CBGMBuffer::Play");
    if (!mBuffer) return false;
    {
        std::lock_guard<std::mutex> g(mLock);
        if (!mStream.IsOpen()) return false;
    }
    mBuffer->SetCurrentPosition(0);
    mLoop = loop;
    mAtEnd = false;
    {
        std::lock_guard<std::mutex> g(mLock);
        // A notification of what played before must not refill the new track's quarters.
        for (auto& e : mEvents) e->Reset();
        mStream.Rewind();
        Refill(0, 2 * mQuarter);
    }
    mFadeElapsed = 0;
    if (fadeInMs > 0) {
        mFadeMode = 1;
        mFadeDuration = fadeInMs;
    } else {
        mFadeMode = 0;
        mFadeDuration = 0;
    }
    mPlaying = true;
    mPaused = false;
    mPauseCount = 0;
    UpdateVolume();
    mBuffer->Play(true);
    return true;
}

bool CBGMBuffer::OggDecode(uint8_t* dst, size_t bytes)
{
    AddExecLog("CBGMBuffer::OggDecode");
    size_t done = 0;
    bool rewound = false;  // rewound with nothing decoded since
    while (done < bytes) {
        if (mAtEnd || !mStream.IsOpen()) break;
        const long got = mStream.Read(dst + done, bytes - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
            rewound = false;
            continue;
        }
        // A looping stream rewinds at its end; one that yields nothing between two rewinds ends
        // like a one-shot instead of rewinding without end.
        if (got == 0 && mLoop && !rewound && mStream.Rewind()) {
            rewound = true;
            continue;
        }
        if (got < 0) mStream.Clear();
        mAtEnd = true;
        break;
    }
    if (done == bytes) return true;
    std::memset(dst + done, 0, bytes - done);
    mAtEnd = true;
    return false;
}

void CBGMBuffer::Refill(uint32_t offset, uint32_t bytes)
{
    AddExecLog("CBGMBuffer::Refill");
    platform::LockedSpans spans;
    if (mBuffer->Lock(offset, bytes, spans) != platform::AudioResult::ok) return;
    for (std::span<uint8_t> region : {spans.first, spans.second}) {
        if (!region.empty()) OggDecode(region.data(), region.size());
    }
    mBuffer->Unlock(spans);
}

void CBGMBuffer::StreamThread()
{
    AddExecLog("CBGMBuffer::StreamThread");
    platform::Event* events[4] = {mEvents[0].get(), mEvents[1].get(), mEvents[2].get(), mEvents[3].get()};
    for (;;) {
        mIdle.Set();
        const int k = platform::Event::WaitAny(events, platform::Event::kInfinite);
        std::lock_guard<std::mutex> g(mLock);
        // Idle is reset before the flags are read, under the lock a stop takes to clear them, so
        // a stop either finds the thread idle or waits for the refill it has begun.
        mIdle.Reset();
        if (mQuit || k < 0) break;
        platform::Event& fired = *events[k];
        // Not playing, or reset by Play for a track that was replaced meanwhile.
        if (!mPlaying || !mBuffer || !fired.IsSet()) {
            fired.Reset();
            continue;
        }
        const uint32_t q = static_cast<uint32_t>(k + 2) % 4;
        if (q == 0 && mAtEnd) {
            // The last data has been written: play on without looping, to the end of the buffer.
            if (mBuffer->GetStatus() & platform::audio_status::looping) mBuffer->Play(false);
        }
        Refill(q * mQuarter, mQuarter);
        fired.Reset();
    }
    mIdle.Set();
}

void CBGMBuffer::Stop(uint32_t fadeOutMs)
{
    AddExecLog("CBGMBuffer::Stop");
    if (!mBuffer || !mPlaying) return;
    if (!mPaused && fadeOutMs > 0) {
        mFadeMode = 2;
        mFadeDuration = fadeOutMs;
        mFadeElapsed = 0;
        return;
    }
    mBuffer->Stop();
    {
        std::lock_guard<std::mutex> g(mLock);
        mPlaying = false;
    }
    mIdle.Wait(kIdleWaitMs);
    std::lock_guard<std::mutex> g(mLock);
    mStream.Clear();
}

void CBGMBuffer::SetPause(bool pause)
{
    AddExecLog("CBGMBuffer::SetPause");
    if (!mBuffer) return;
    if (pause) {
        if (++mPauseCount > 1) return;
    } else {
        if (--mPauseCount > 0) return;
    }
    if (mPaused == pause) return;
    mPaused = pause;
    if (pause) {
        mPausedStatus = mBuffer->GetStatus();
        mBuffer->Stop();
        return;
    }
    if (mBuffer->GetStatus() & platform::audio_status::bufferLost) {
        mBuffer->Restore();
        if (!(mPausedStatus & platform::audio_status::playing)) return;
        // What the lost buffer held is skipped: the track goes on from the decoder's position.
        mBuffer->SetCurrentPosition(0);
        std::lock_guard<std::mutex> g(mLock);
        for (auto& e : mEvents) e->Reset();
        Refill(0, 2 * mQuarter);
    }
    // With the loop flag it had: a track whose last data is in the buffer plays on to its end.
    if ((mPausedStatus & platform::audio_status::playing) && mPlaying) {
        mBuffer->Play((mPausedStatus & platform::audio_status::looping) != 0);
    }
}

void CBGMBuffer::SetMute(bool mute)
{
    AddExecLog("CBGMBuffer::SetMute");
    mMute = mute;
    UpdateVolume();
}

void CBGMBuffer::SetVolume(int index)
{
    AddExecLog("CBGMBuffer::SetVolume");
    mVolume = index;
    mLoweredVolume = mVolume - (mVolume / 2) * mDuckAmount / 100;
    UpdateVolume();
}

void CBGMBuffer::SetVoicePlaying(bool playing)
{
    AddExecLog("CBGMBuffer::SetVoicePlaying");
    mVoicePlaying = playing;
}

void CBGMBuffer::SetSmallVolumeSetting(std::function<bool()> isOn)
{
    AddExecLog("CBGMBuffer::SetSmallVolumeSetting");
    mSmallVolume = std::move(isOn);
}

void CBGMBuffer::SkipFade()
{
    AddExecLog("CBGMBuffer::SkipFade");
    mSkipFade = true;
}

bool CBGMBuffer::SmallVolumeOn() const { return mSmallVolume && mSmallVolume(); }

int32_t CBGMBuffer::GetPureVolume() const
{
    AddExecLog("CBGMBuffer::GetPureVolume");
    const int64_t base = std::max(SmallVolumeOn() ? mLoweredVolume : mVolume, 0);
    const int64_t duration = std::max<uint32_t>(mFadeDuration, 1);
    int64_t index = base;
    if (mFadeMode == 1) {
        index = base * mFadeElapsed / duration;
    } else if (mFadeMode == 2) {
        index = base - base * mFadeElapsed / duration;
    }
    return VolumeOf(mMute ? 0 : index);
}

void CBGMBuffer::UpdateVolume()
{
    AddExecLog("CBGMBuffer::UpdateVolume");
    if (mBuffer && mPlaying) mBuffer->SetVolume(GetPureVolume());
}

void CBGMBuffer::Move(uint32_t ms)
{
    AddExecLog("CBGMBuffer::Move");
    if (!mPlaying) {
        mFadeMode = 0;
        return;
    }
    if (mPaused) return;
    if (!(mBuffer->GetStatus() & platform::audio_status::playing)) mPlaying = false;

    if (SmallVolumeOn()) {
        const int64_t step = ms;
        mDuckAmount = static_cast<int>(mVoicePlaying ? std::min<int64_t>(mDuckAmount + step, 100)
                                                     : std::max<int64_t>(mDuckAmount - step, 0));
        const int lowered = mVolume - (mVolume / 2) * mDuckAmount / 100;
        if (lowered != mLoweredVolume) {
            mLoweredVolume = lowered;
            UpdateVolume();
        }
    }
    if (mSkipFade) {
        mFadeElapsed = mFadeDuration;
        mSkipFade = false;
    }
    const uint32_t next = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mFadeElapsed} + ms, mFadeDuration));
    if (mFadeMode == 1) {
        UpdateVolume();
        if (mFadeElapsed >= mFadeDuration) {
            mFadeMode = 0;
        } else {
            mFadeElapsed = next;
        }
    } else if (mFadeMode == 2) {
        UpdateVolume();
        if (mFadeElapsed >= mFadeDuration) {
            Stop(0);
            mFadeMode = 0;
        } else {
            mFadeElapsed = next;
        }
    }
}
