/*
 * Plays one music track at a time from bytes held in memory. Initialize starts the stream thread,
 * Read opens a track from the cache or the source, and Play fills the buffer and starts it. Move
 * has to be called regularly with the elapsed time, because it advances fades and the lowering
 * under a voice, notices a track that ran out and completes a stop that fades. The stream is
 * shared with the thread that refills the buffer, so it is used under mLock.
 */
#include "media/BGMBuffer.h"

#include <algorithm>
#include <cstring>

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

// Cuts at the first dot, so "a.b.ogg" gives "a". The view points into name and must not outlive
// it.
std::string_view CutAtDot(const char* name)
{
    if (!name) return {};
    const char* dot = std::strchr(name, '.');
    return dot ? std::string_view(name, static_cast<size_t>(dot - name)) : std::string_view(name);
}

}  // namespace

CBGMBuffer::CBGMBuffer() : CStreamBuffer(kBufferMs, false, true) { AddExecLog("CBGMBuffer::CBGMBuffer"); }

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
    mFade.Clear();
    mSkipFade = false;
    // Without a thread there is no device: nothing may wait for a thread that is not there.
    if (!StartStreamThread()) return false;
    // A missing device is no failure here: the result is still true, and each later Read returns
    // false.
    mDevice = device && device->GetDevice() ? device : nullptr;
    return true;
}

void CBGMBuffer::Release()
{
    AddExecLog("CBGMBuffer::Release");
    // Comes while the thread still runs, because Stop waits for a refill under way to finish.
    Stop(0);
    StreamClose();
    EndStreamThread();
    mPlaying = false;
    mCache.reset();
    mCacheName.clear();
}

// Case and everything from the first dot on are ignored: "BGM01.ogg" equals "bgm01.wav". A null
// name counts as an empty one.
bool CBGMBuffer::CmpFName(const char* a, const char* b)
{
    AddExecLog("CBGMBuffer::CmpFName");
    const std::string_view x = CutAtDot(a), y = CutAtDot(b);
    return platform::CompareNoCase(x, y) == 0;
}

bool CBGMBuffer::CheckPlaying(const char* name) const
{
    AddExecLog("CBGMBuffer::CheckPlaying");
    // Still true during a fade-out, since mPlaying is cleared only when the sound really stops.
    return mPlaying && CmpFName(name, mName.c_str());
}

bool CBGMBuffer::Cache(const char* name)
{
    AddExecLog("CBGMBuffer::Cache");
    // The previous file goes first, so a failed call leaves no cached name behind.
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
    CloseStream();
    mName.clear();
}

bool CBGMBuffer::Read(const char* name)
{
    AddExecLog("CBGMBuffer::Read");
    if (!mDevice) return false;
    // Taken before Stop, which clears mPlaying. The old track ends even when the new name is
    // refused or cannot be read.
    const bool wasPlaying = mPlaying;
    Stop(0);
    StreamClose();
    if (wasPlaying) mDevice->GetClock().SleepMs(kRestartGapMs);
    if (!name || std::strlen(name) > kMaxName) return false;

    MemberBytes file;
    if (!mCache.empty() && CmpFName(name, mCacheName.c_str())) {
        // The cached bytes are moved out, so they serve one Read; the same name read again comes
        // from the source.
        file = std::move(mCache);
        mCache.reset();
        mCacheName.clear();
    } else if (!ReadMemberBytes(mSource, name, file)) {
        return false;
    }

    if (!OpenStream(*mDevice, std::move(file))) return false;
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
        mStream.Rewind();
        // A notification of what played before must not refill the new track's quarters.
        RefillFront();
    }
    mFade.Start(CVolumeFade::kIn, fadeInMs);
    // UpdateVolume does nothing until mPlaying is set, and it has to run before the buffer starts,
    // so that the track begins at the fade's first level and not at the volume left from before.
    mPlaying = true;
    mPaused = false;
    mPauseCount = 0;
    UpdateVolume();
    // The buffer loops as a ring even for a track played once; OnStreamEnd takes the looping away.
    mBuffer->Play(true);
    return true;
}

void CBGMBuffer::OnStreamEnd(uint32_t quarter)
{
    AddExecLog("CBGMBuffer::OnStreamEnd");
    // Playing without looping lets the buffer run to its end and stop, which Move then sees in the
    // status.
    if (quarter == 0 && (mBuffer->GetStatus() & platform::audio_status::looping)) mBuffer->Play(false);
}

void CBGMBuffer::Stop(uint32_t fadeOutMs)
{
    AddExecLog("CBGMBuffer::Stop");
    if (!mBuffer || !mPlaying) return;
    // A fade only begins here; mPlaying stays set and Move calls Stop(0) when it is over. A paused
    // track stops at once, because Move advances no fade during a pause.
    if (!mPaused && fadeOutMs > 0) {
        mFade.Start(CVolumeFade::kOut, fadeOutMs);
        return;
    }
    mBuffer->Stop();
    {
        std::lock_guard<std::mutex> g(mLock);
        mPlaying = false;
    }
    // The lock is released before this wait, since a refill waiting for it could not finish
    // otherwise. Only then is the stream cleared.
    mIdle.Wait(kIdleWaitMs);
    std::lock_guard<std::mutex> g(mLock);
    mStream.Clear();
}

void CBGMBuffer::SetPause(bool pause)
{
    AddExecLog("CBGMBuffer::SetPause");
    PauseStream(pause);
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
    // Full lowering takes away half the volume: 200 becomes 150 at an amount of 50 and 100 at 100.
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
    // Takes effect in the next Move that finds a track playing and not paused.
    mSkipFade = true;
}

bool CBGMBuffer::SmallVolumeOn() const { return mSmallVolume && mSmallVolume(); }

int32_t CBGMBuffer::GetPureVolume() const
{
    AddExecLog("CBGMBuffer::GetPureVolume");
    // The lowering is applied before the fade, and a negative volume counts as 0. Muting replaces
    // only the result, so a fade keeps running underneath.
    const int64_t base = std::max(SmallVolumeOn() ? mLoweredVolume : mVolume, 0);
    return VolumeOf(mMute ? 0 : mFade.Scale(base));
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
        mFade.End();
        return;
    }
    if (mPaused) return;
    // The rest of this call still runs, but UpdateVolume now does nothing; the next call ends the
    // fade.
    if (!(mBuffer->GetStatus() & platform::audio_status::playing)) mPlaying = false;

    if (SmallVolumeOn()) {
        const int64_t step = ms;
        // One percent per millisecond: a step of 16 from 0 gives 16 and lowers 200 to 184. The way
        // down or back takes 100 ms.
        mDuckAmount = static_cast<int>(mVoicePlaying ? std::min<int64_t>(mDuckAmount + step, 100)
                                                     : std::max<int64_t>(mDuckAmount - step, 0));
        const int lowered = mVolume - (mVolume / 2) * mDuckAmount / 100;
        if (lowered != mLoweredVolume) {
            mLoweredVolume = lowered;
            UpdateVolume();
        }
    }
    if (mSkipFade) {
        mFade.Skip();
        mSkipFade = false;
    }
    if (mFade.Mode() == CVolumeFade::kNone) return;
    UpdateVolume();
    // The volume was set before this step, so it follows the fade one call behind.
    if (mFade.Advance(ms) == CVolumeFade::kOut) Stop(0);
}
