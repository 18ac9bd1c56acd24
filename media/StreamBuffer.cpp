#include "media/StreamBuffer.h"

#include <cstring>
#include <span>
#include <system_error>

#include "base/ExecLog.h"
#include "media/DSound.h"

CStreamBuffer::CStreamBuffer(uint32_t bufferMs, bool zeroRefills, bool closeOnDamage)
    : mBufferMs(bufferMs), mZeroRefills(zeroRefills), mCloseOnDamage(closeOnDamage)
{
    AddExecLog("CStreamBuffer::CStreamBuffer");
}

CStreamBuffer::~CStreamBuffer() { AddExecLog("CStreamBuffer::~CStreamBuffer"); }

bool CStreamBuffer::StartStreamThread()
{
    AddExecLog("CStreamBuffer::StartStreamThread");
    mPlaying = false;
    mLoop = true;
    mAtEnd = false;
    mPaused = false;
    mPauseCount = 0;
    for (auto& e : mEvents) e = std::make_shared<platform::Event>(true, false);
    mIdle.Reset();
    mQuit = false;
    try {
        mThread = std::thread(&CStreamBuffer::StreamThread, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CStreamBuffer::EndStreamThread()
{
    AddExecLog("CStreamBuffer::EndStreamThread");
    if (mThread.joinable()) {
        mQuit = true;
        for (auto& e : mEvents) e->Set();
        mThread.join();
    }
    std::lock_guard<std::mutex> g(mLock);
    mBuffer.reset();
}

void CStreamBuffer::CloseStream()
{
    AddExecLog("CStreamBuffer::CloseStream");
    std::lock_guard<std::mutex> g(mLock);
    // The decoder reads the file: it goes first.
    mStream.Clear();
    mFile.reset();
}

bool CStreamBuffer::OpenStream(CDSound& device, MemberBytes file)
{
    AddExecLog("CStreamBuffer::OpenStream");
    platform::PcmFormat format;
    {
        std::lock_guard<std::mutex> g(mLock);
        mFile = std::move(file);
        if (!mStream.Open(mFile.bytes.get(), mFile.size)) return false;
        format = mStream.Format();
        if (mBuffer && !(mBuffer->Format() == format)) mBuffer.reset();
    }
    if (mBuffer) return true;

    const uint64_t bytes = uint64_t{format.BytesPerSecond()} * mBufferMs / 1000;
    if (bytes == 0 || bytes > UINT32_MAX) return false;
    platform::SoundBufferDesc desc;
    desc.format = format;
    desc.bytes = static_cast<uint32_t>(bytes);
    desc.controlVolume = true;
    desc.controlPositionNotify = true;
    auto buffer = device.GetDevice()->CreateBuffer(desc);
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
    return true;
}

void CStreamBuffer::RefillFront()
{
    AddExecLog("CStreamBuffer::RefillFront");
    for (auto& e : mEvents) e->Reset();
    Refill(0, 2 * mQuarter, false);
}

bool CStreamBuffer::OggDecode(uint8_t* dst, size_t bytes)
{
    AddExecLog("CStreamBuffer::OggDecode");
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
        if (got < 0 && mCloseOnDamage) mStream.Clear();
        mAtEnd = true;
        break;
    }
    if (done == bytes) return true;
    std::memset(dst + done, 0, bytes - done);
    mAtEnd = true;
    return false;
}

void CStreamBuffer::Refill(uint32_t offset, uint32_t bytes, bool zeroFirst)
{
    AddExecLog("CStreamBuffer::Refill");
    platform::LockedSpans spans;
    if (mBuffer->Lock(offset, bytes, spans) != platform::AudioResult::ok) return;
    for (std::span<uint8_t> region : {spans.first, spans.second}) {
        if (region.empty()) continue;
        if (zeroFirst) std::memset(region.data(), 0, region.size());
        OggDecode(region.data(), region.size());
    }
    mBuffer->Unlock(spans);
}

void CStreamBuffer::StreamThread()
{
    AddExecLog("CStreamBuffer::StreamThread");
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
        // Not playing, or reset by a play of a stream that was replaced meanwhile.
        if (!mPlaying || !mBuffer || !fired.IsSet()) {
            fired.Reset();
            continue;
        }
        const uint32_t q = static_cast<uint32_t>(k + 2) % 4;
        if (mAtEnd) OnStreamEnd(q);
        Refill(q * mQuarter, mQuarter, mZeroRefills);
        fired.Reset();
    }
    mIdle.Set();
}

void CStreamBuffer::PauseStream(bool pause)
{
    AddExecLog("CStreamBuffer::PauseStream");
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
    // What a lost buffer held is skipped: the stream goes on from the decoder's position.
    if (mBuffer->GetStatus() & platform::audio_status::bufferLost) {
        mBuffer->Restore();
        if (mPausedStatus & platform::audio_status::playing) {
            mBuffer->SetCurrentPosition(0);
            std::lock_guard<std::mutex> g(mLock);
            RefillFront();
        }
    }
    // With the loop flag it had: a stream whose last data is in the buffer plays on to its end (a
    // voice looping until the stream thread stops it). One whose buffer had already stopped is not
    // resumed, and the player's next Move sees it ended.
    if ((mPausedStatus & platform::audio_status::playing) && mPlaying) {
        mBuffer->Play((mPausedStatus & platform::audio_status::looping) != 0);
    }
}
