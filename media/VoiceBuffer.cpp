#include "media/VoiceBuffer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "base/ExecLog.h"
#include "media/DSound.h"
#include "media/VolumeTable.h"

CVoiceBuffer::CVoiceBuffer() { AddExecLog("CVoiceBuffer::CVoiceBuffer"); }

CVoiceBuffer::~CVoiceBuffer()
{
    AddExecLog("CVoiceBuffer::~CVoiceBuffer");
    Release();
}

bool CVoiceBuffer::Initialize(CDSound* device, CFileJoin* source)
{
    AddExecLog("CVoiceBuffer::Initialize");
    Release();
    mDevice = nullptr;
    mSource = source;
    mPlaying = false;
    mLoop = true;
    mAtEnd = false;
    mMute = false;
    mVolume = 255;
    mPaused = false;
    mPauseCount = 0;
    mFadeMode = 0;
    mFadeDuration = 0;
    mFadeElapsed = 0;
    for (auto& e : mEvents) e = std::make_shared<platform::Event>(true, false);
    mIdle.Reset();
    mQuit = false;
    try {
        mThread = std::thread(&CVoiceBuffer::StreamThread, this);
    } catch (const std::system_error&) {
        return false;  // and no device: nothing may wait for a thread that is not there
    }
    mDevice = device && device->GetDevice() ? device : nullptr;
    return true;
}

void CVoiceBuffer::Release()
{
    AddExecLog("CVoiceBuffer::Release");
    Stop(0);
    StreamClose();
    if (mThread.joinable()) {
        mQuit = true;
        for (auto& e : mEvents) e->Set();
        mThread.join();
    }
    std::lock_guard<std::mutex> g(mLock);
    mBuffer.reset();
}

void CVoiceBuffer::StreamClose()
{
    AddExecLog("CVoiceBuffer::StreamClose");
    std::lock_guard<std::mutex> g(mLock);
    mStream.Clear();
    mFile.reset();
}

bool CVoiceBuffer::Read(const char* name)
{
    AddExecLog("CVoiceBuffer::Read");
    if (!mDevice) return false;
    // A stop at once closes the decoder even when nothing plays.
    if (mBuffer) Stop(0);
    StreamClose();
    mName.clear();
    if (!name || std::strlen(name) > kMaxName) return false;
    MemberBytes file;
    if (!ReadMemberBytes(mSource, name, file)) return false;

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
    // The buffer is not cleared: Play fills its first half, the stream thread the rest.
    mName = name;
    return true;
}

bool CVoiceBuffer::Play(uint32_t fadeInMs, bool loop)
{
    AddExecLog("CVoiceBuffer::Play");
    if (!mBuffer) return false;
    {
        std::lock_guard<std::mutex> g(mLock);
        if (!mStream.IsOpen()) return false;
        mBuffer->SetCurrentPosition(0);
        mLoop = loop;
        mAtEnd = false;
        mEndCount = 0;
        mPaused = false;
        mPauseCount = 0;
        // A notification of the voice before must not refill this one's quarters.
        for (auto& e : mEvents) e->Reset();
        mStream.Rewind();
        Refill(0, 2 * mQuarter, false);
        mPlaying = true;
    }
    mFadeElapsed = 0;
    if (fadeInMs > 0) {
        mFadeMode = 1;
        mFadeDuration = fadeInMs;
        mBuffer->SetVolume(VolumeOf(0));
    } else {
        mFadeMode = 0;
        mFadeDuration = 0;
        mBuffer->SetVolume(VolumeOf(mMute ? 0 : mVolume));
    }
    // A voice shorter than two quarters plays once through the buffer.
    mBuffer->Play(!mAtEnd);
    return true;
}

bool CVoiceBuffer::OggDecode(uint8_t* dst, size_t bytes)
{
    AddExecLog("CVoiceBuffer::OggDecode");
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
        // One that yields nothing between two rewinds ends instead of rewinding without end.
        if (got == 0 && mLoop && !rewound && mStream.Rewind()) {
            rewound = true;
            continue;
        }
        mAtEnd = true;
        break;
    }
    if (done == bytes) return true;
    std::memset(dst + done, 0, bytes - done);
    mAtEnd = true;
    return false;
}

void CVoiceBuffer::Refill(uint32_t offset, uint32_t bytes, bool zeroFirst)
{
    AddExecLog("CVoiceBuffer::Refill");
    platform::LockedSpans spans;
    if (mBuffer->Lock(offset, bytes, spans) != platform::AudioResult::ok) return;
    for (std::span<uint8_t> region : {spans.first, spans.second}) {
        if (region.empty()) continue;
        if (zeroFirst) std::memset(region.data(), 0, region.size());
        OggDecode(region.data(), region.size());
    }
    mBuffer->Unlock(spans);
}

void CVoiceBuffer::StreamThread()
{
    AddExecLog("CVoiceBuffer::StreamThread");
    platform::Event* events[4] = {mEvents[0].get(), mEvents[1].get(), mEvents[2].get(), mEvents[3].get()};
    {
        std::lock_guard<std::mutex> g(mLock);
        mEndCount = 0;
    }
    for (;;) {
        mIdle.Set();
        const int k = platform::Event::WaitAny(events, platform::Event::kInfinite);
        std::lock_guard<std::mutex> g(mLock);
        // Idle is reset before the flags are read, under the lock a stop takes to clear them.
        mIdle.Reset();
        if (mQuit || k < 0) break;
        platform::Event& fired = *events[k];
        if (!mPlaying || !mBuffer || !fired.IsSet()) {
            fired.Reset();
            continue;
        }
        const uint32_t q = static_cast<uint32_t>(k + 2) % 4;
        if (mAtEnd) {
            // Stopped at the second refill after the end: just after the quarter holding the last
            // samples has been played.
            if (mEndCount > 0) {
                mBuffer->Stop();
                mEndCount = 0;
            } else {
                ++mEndCount;
            }
        }
        Refill(q * mQuarter, mQuarter, true);
        fired.Reset();
    }
    mIdle.Set();
}

void CVoiceBuffer::Stop(uint32_t fadeOutMs)
{
    AddExecLog("CVoiceBuffer::Stop");
    if (!mBuffer) return;
    if (fadeOutMs > 0) {
        mFadeElapsed = 0;
        mFadeMode = 2;
        mFadeDuration = fadeOutMs;
        return;
    }
    {
        std::lock_guard<std::mutex> g(mLock);
        mEndCount = 0;
        mPlaying = false;
    }
    mBuffer->Stop();
    mIdle.Wait(platform::Event::kInfinite);
    std::lock_guard<std::mutex> g(mLock);
    mStream.Clear();
    mPaused = false;
    mPauseCount = 0;
}

void CVoiceBuffer::SetPause(bool pause)
{
    AddExecLog("CVoiceBuffer::SetPause");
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
    // Only a lost buffer is refilled: one that kept its contents plays on from where it stopped.
    if (mBuffer->GetStatus() & platform::audio_status::bufferLost) {
        mBuffer->Restore();
        if (mPausedStatus & platform::audio_status::playing) {
            mBuffer->SetCurrentPosition(0);
            std::lock_guard<std::mutex> g(mLock);
            for (auto& e : mEvents) e->Reset();
            Refill(0, 2 * mQuarter, false);
        }
    }
    // A voice paused in its last quarters plays them out (once through, or looping until the
    // stream thread stops it, as it played before); one whose buffer had already stopped is not
    // resumed, and the next Move sees it ended.
    if ((mPausedStatus & platform::audio_status::playing) && mPlaying) {
        mBuffer->Play((mPausedStatus & platform::audio_status::looping) != 0);
    }
}

void CVoiceBuffer::SetMute(bool mute)
{
    AddExecLog("CVoiceBuffer::SetMute");
    mMute = mute;
    ChangeVoiceVol();
}

void CVoiceBuffer::SetVolume(int index)
{
    AddExecLog("CVoiceBuffer::SetVolume");
    mVolume = index;
    ChangeVoiceVol();
}

int32_t CVoiceBuffer::GetPureVol() const
{
    AddExecLog("CVoiceBuffer::GetPureVol");
    const int64_t base = std::max(mVolume, 0);
    const int64_t duration = std::max<uint32_t>(mFadeDuration, 1);
    int64_t index = base;
    if (mFadeMode == 1) {
        index = base * mFadeElapsed / duration;
    } else if (mFadeMode == 2) {
        index = base - base * mFadeElapsed / duration;
    }
    return VolumeOf(mMute ? 0 : index);
}

void CVoiceBuffer::ChangeVoiceVol()
{
    AddExecLog("CVoiceBuffer::ChangeVoiceVol");
    if (mBuffer && mPlaying) mBuffer->SetVolume(GetPureVol());
}

void CVoiceBuffer::Move(uint32_t ms)
{
    AddExecLog("CVoiceBuffer::Move");
    if (!mPlaying || mPaused) return;
    if (!(mBuffer->GetStatus() & platform::audio_status::playing)) mPlaying = false;
    const uint32_t next = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mFadeElapsed} + ms, mFadeDuration));
    if (mFadeMode == 1) {
        mBuffer->SetVolume(GetPureVol());
        if (mFadeElapsed >= mFadeDuration) {
            mFadeMode = 0;
        } else {
            mFadeElapsed = next;
        }
    } else if (mFadeMode == 2) {
        mBuffer->SetVolume(GetPureVol());
        if (mFadeElapsed >= mFadeDuration) {
            Stop(0);
            mFadeMode = 0;
        } else {
            mFadeElapsed = next;
        }
    }
}
