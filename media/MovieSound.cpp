/*
 * Moves decoded movie samples from a mutex-guarded queue into a looping device buffer. Two running
 * counts steer this: how far the cursor has played, and how far sound has been placed. The calls
 * go SetFormat, Start, then Feed again and again; Write may arrive before SetFormat and then
 * blocks for a limited time. The queue stores no positions: a sample's place follows from
 * mWritten, the queue's length and mOffset, so code that changes one of them must keep the others
 * in step.
 */
#include "media/MovieSound.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/ExecLog.h"

CMovieSound::CMovieSound(platform::AudioDevice& device) : mDevice(device) {}

CMovieSound::~CMovieSound()
{
    AddExecLog("CMovieSound::~CMovieSound");
    Close();
    mBuffer.reset();
}

void CMovieSound::Write(const int16_t* samples, size_t frames)
{
    AddExecLog("CMovieSound::Write");  // on the decode thread
    std::unique_lock<std::mutex> lock(mLock);
    mFormatKnown.wait_for(lock, std::chrono::milliseconds(kFormatWaitMs), [this] { return mChannels != 0 || mClosed; });
    // Counted before the drop test, so dropped frames still use up their positions and later
    // samples keep their place in the movie.
    mWritten += frames;
    if (mClosed || mChannels == 0) {
        mDropped += frames;
        return;
    }
    mQueue.insert(mQueue.end(), samples, samples + frames * mChannels);
    if (mQueue.size() > mQueueLimit) {
        // Rounds up to whole sample frames, so that the channels never swap. In stereo at 48000
        // the limit is 192000 samples: a queue of 192010 loses its oldest 10, or 5 frames.
        // mWritten is left alone, so the front's position moves on by those 5.
        const size_t excess = (mQueue.size() - mQueueLimit + mChannels - 1) / mChannels * mChannels;
        mQueue.erase(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(excess));
        mDropped += excess / mChannels;
    }
}

bool CMovieSound::SetFormat(int32_t rate, int32_t channels)
{
    AddExecLog("CMovieSound::SetFormat");
    const bool usable = rate >= 8000 && rate <= 48000 && (channels == 1 || channels == 2);
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (usable) {
            // A non-zero mChannels ends Write's wait, so samples may queue up from here on, before
            // the buffer exists.
            mChannels = static_cast<uint32_t>(channels);
            mQueueLimit = static_cast<uint32_t>(rate) * kQueueSeconds * mChannels;
        } else {
            mClosed = true;
        }
    }
    mFormatKnown.notify_all();
    if (!usable) return false;

    mRate = static_cast<uint32_t>(rate);
    mBlockAlign = static_cast<uint32_t>(channels) * 2;
    mLoopFrames = mRate;
    platform::SoundBufferDesc desc;
    desc.format = platform::PcmFormat{mRate, static_cast<uint16_t>(channels), 16};
    desc.bytes = mLoopFrames * mBlockAlign;
    desc.controlVolume = true;
    mBuffer = mDevice.CreateBuffer(desc);
    if (!mBuffer) {
        AddExecLogText("CMovieSound::SetFormat: no buffer");
        // Write may already be queueing at the announced format; closing empties the queue and
        // turns the rest away.
        Close();
        return false;
    }
    return true;
}

bool CMovieSound::Start(int32_t hundredthsDb, uint64_t startFrame)
{
    AddExecLog("CMovieSound::Start");
    if (!mBuffer) return false;
    // Movie sample frame startFrame plays in the buffer's first sample frame.
    mOffset = -static_cast<int64_t>(startFrame);
    mLag = 0;
    mPlayed = 0;
    mFilled = 0;
    mLastCursor = 0;
    SetVolume(hundredthsDb);
    // Needs the counters reset above, and runs before Play so that the cursor starts on written
    // places.
    Feed();
    if (mBuffer->Play(true) != platform::AudioResult::ok) {
        mBuffer.reset();
        Close();
        return false;
    }
    return true;
}

void CMovieSound::Close()
{
    AddExecLog("CMovieSound::Close");
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClosed = true;
        mQueue.clear();
    }
    mFormatKnown.notify_all();
}

void CMovieSound::Feed()
{
    AddExecLog("CMovieSound::Feed");
    if (!mBuffer || mStopped) return;
    if (mBuffer->GetStatus() & platform::audio_status::bufferLost) {
        // The device took the memory back: the loop is silence again and plays on from where it was.
        if (mBuffer->Restore() != platform::AudioResult::ok) return;
        if (!mPaused) mBuffer->Play(true);
    }
    uint32_t cursor = 0;
    if (mBuffer->GetCurrentPosition(&cursor, nullptr) != platform::AudioResult::ok) return;
    const uint32_t loopBytes = mLoopFrames * mBlockAlign;
    // The modulo handles a cursor that wrapped. With a loop of 192000 bytes and 4 bytes a frame,
    // going from 190000 to 2000 gives 4000 bytes, or 1000 frames. Whole laps between two calls
    // cannot be seen, so calls must come less than a loop apart.
    mPlayed += (cursor + loopBytes - mLastCursor) % loopBytes / mBlockAlign;
    mLastCursor = cursor;
    // After an underrun the places behind the cursor are past, so filling resumes at the cursor.
    if (mFilled < mPlayed) mFilled = mPlayed;
    // One whole loop ahead of the cursor, less the sample frame under it.
    const uint64_t limit = mPlayed + mLoopFrames - 1;

    int64_t first = 0;
    uint32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mChannels != 0 && !mQueue.empty()) {
            const int64_t front = static_cast<int64_t>(mWritten - mQueue.size() / mChannels) + mOffset;
            if (front < static_cast<int64_t>(mFilled)) {
                // Sound that comes after its time (it lies behind its picture in the file) is not
                // thrown away: it plays from now on, a little later than its picture, with a
                // margin so that the next pieces, coming as late, find their places still ahead.
                const int64_t slip = static_cast<int64_t>(mFilled) - front + int64_t{mRate} * kSlipMarginMs / 1000;
                // At rate 48000 with mFilled 10000 and front 9000, slip is 1000 + 1920 = 2920, and
                // the sound lands at place 11920. The offset keeps the shift for all later
                // samples.
                mOffset += slip;
                mLag += slip;
            }
            first = static_cast<int64_t>(mWritten - mQueue.size() / mChannels) + mOffset;
            if (first < static_cast<int64_t>(limit)) {
                count = static_cast<uint32_t>(
                    std::min<uint64_t>(mQueue.size() / mChannels, limit - static_cast<uint64_t>(first)));
                // Copied out under the lock and written to the device after it, so Write is not
                // held up by the buffer calls.
                mTaken.assign(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(count * mChannels));
                mQueue.erase(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(count * mChannels));
            }
        }
    }
    if (count > 0) {
        const auto at = static_cast<uint64_t>(first);
        // Silence covers the gap before the sound, such as the margin a slip leaves.
        if (at > mFilled) PutFrames(mFilled, nullptr, static_cast<uint32_t>(at - mFilled));
        PutFrames(at, mTaken.data(), count);
        mFilled = at + count;
    }
    // mFilled does not advance over this silence, so sound arriving by the next call can still
    // overwrite it.
    const uint64_t clearEnd = std::min<uint64_t>(limit, mFilled + uint64_t{mRate} * kClearAheadMs / 1000);
    if (clearEnd > mFilled) PutFrames(mFilled, nullptr, static_cast<uint32_t>(clearEnd - mFilled));
}

void CMovieSound::PutFrames(uint64_t at, const int16_t* samples, uint32_t frames)
{
    AddExecLog("CMovieSound::PutFrames");
    // Places run on without end and wrap only here. A range crossing the loop's end comes back as
    // two spans, and the source pointer carries on from the first into the second.
    const uint32_t offset = static_cast<uint32_t>(at % mLoopFrames) * mBlockAlign;
    platform::LockedSpans spans;
    if (mBuffer->Lock(offset, frames * mBlockAlign, spans) != platform::AudioResult::ok) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    for (std::span<uint8_t> span : {spans.first, spans.second}) {
        if (span.empty()) continue;
        if (bytes) {
            std::memcpy(span.data(), bytes, span.size());
            bytes += span.size();
        } else {
            std::memset(span.data(), 0, span.size());
        }
    }
    mBuffer->Unlock(spans);
}

void CMovieSound::SetPaused(bool paused)
{
    AddExecLog("CMovieSound::SetPaused");
    // Kept even without a buffer, because Feed consults it before replaying a restored one.
    mPaused = paused;
    if (!mBuffer || mStopped) return;
    if (paused) {
        mBuffer->Stop();
    } else {
        mBuffer->Play(true);
    }
}

void CMovieSound::Stop()
{
    AddExecLog("CMovieSound::Stop");
    // Nothing here clears this again: Feed and SetPaused leave the buffer alone from now on.
    mStopped = true;
    if (mBuffer) mBuffer->Stop();
}

void CMovieSound::SetVolume(int32_t hundredthsDb)
{
    AddExecLog("CMovieSound::SetVolume");
    if (mBuffer) mBuffer->SetVolume(std::clamp(hundredthsDb, platform::kAudioVolumeMin, platform::kAudioVolumeMax));
}

uint64_t CMovieSound::FramesWritten()
{
    AddExecLog("CMovieSound::FramesWritten");
    std::lock_guard<std::mutex> lock(mLock);
    return mWritten;
}

uint64_t CMovieSound::FramesDropped()
{
    AddExecLog("CMovieSound::FramesDropped");
    std::lock_guard<std::mutex> lock(mLock);
    return mDropped;
}

int64_t CMovieSound::LagMs()
{
    AddExecLog("CMovieSound::LagMs");
    std::lock_guard<std::mutex> lock(mLock);
    // The rate is 0 until SetFormat succeeds. A lag of 2920 frames at 48000 gives 60 ms, rounded
    // down.
    return mRate == 0 ? 0 : mLag * 1000 / mRate;
}
