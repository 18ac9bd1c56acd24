#include "media/VoiceBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "media/DSound.h"
#include "media/VolumeTable.h"

CVoiceBuffer::CVoiceBuffer() : CStreamBuffer(kBufferMs, true, false) { AddExecLog("CVoiceBuffer::CVoiceBuffer"); }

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
    mMute = false;
    mVolume = 255;
    mFade.Clear();
    mEndCount = 0;
    // Without a thread there is no device: nothing may wait for a thread that is not there.
    if (!StartStreamThread()) return false;
    mDevice = device && device->GetDevice() ? device : nullptr;
    return true;
}

void CVoiceBuffer::Release()
{
    AddExecLog("CVoiceBuffer::Release");
    Stop(0);
    CloseStream();
    EndStreamThread();
}

bool CVoiceBuffer::Read(const char* name)
{
    AddExecLog("CVoiceBuffer::Read");
    if (!mDevice) return false;
    // A stop at once closes the decoder even when nothing plays.
    if (mBuffer) Stop(0);
    CloseStream();
    mName.clear();
    if (!name || std::strlen(name) > kMaxName) return false;
    MemberBytes file;
    if (!ReadMemberBytes(mSource, name, file)) return false;
    if (!OpenStream(*mDevice, std::move(file))) return false;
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
        mStream.Rewind();
        // A notification of the voice before must not refill this one's quarters.
        RefillFront();
        mPlaying = true;
    }
    mFade.Start(CVolumeFade::kIn, fadeInMs);
    mBuffer->SetVolume(fadeInMs > 0 ? VolumeOf(0) : VolumeOf(mMute ? 0 : mVolume));
    // A voice shorter than two quarters plays once through the buffer.
    mBuffer->Play(!mAtEnd);
    return true;
}

void CVoiceBuffer::OnStreamEnd(uint32_t /*quarter*/)
{
    AddExecLog("CVoiceBuffer::OnStreamEnd");
    if (mEndCount > 0) {
        mBuffer->Stop();
        mEndCount = 0;
    } else {
        ++mEndCount;
    }
}

void CVoiceBuffer::Stop(uint32_t fadeOutMs)
{
    AddExecLog("CVoiceBuffer::Stop");
    if (!mBuffer) return;
    if (fadeOutMs > 0) {
        mFade.Start(CVolumeFade::kOut, fadeOutMs);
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
    PauseStream(pause);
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
    return VolumeOf(mMute ? 0 : mFade.Scale(base));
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
    if (mFade.Mode() == CVolumeFade::kNone) return;
    // Set even when the buffer has just been seen stopped.
    mBuffer->SetVolume(GetPureVol());
    if (mFade.Advance(ms) == CVolumeFade::kOut) Stop(0);
}
