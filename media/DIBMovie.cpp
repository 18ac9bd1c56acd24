/*
 * Drives one movie decoder and copies its frames into the pixels of the image it derives from.
 * Read loads the file, builds the image and only then keeps the decoder; after that Move looks for
 * the end, decides about loops and copies the newest frame, at most once between two ResetMove
 * calls. A null mDecoder means no movie is open, and the playback methods return at once then. The
 * flags here run beside the decoder's own pause state, so a change to one must keep the other in
 * step.
 */
#include "media/DIBMovie.h"

#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "platform/MovieDecoder.h"

CDIBMovie::CDIBMovie(const MovieImageServices& services) : mServices(services) {}

CDIBMovie::~CDIBMovie()
{
    AddExecLog("CDIBMovie::~CDIBMovie");
    Cleanup();
}

void CDIBMovie::Release()
{
    AddExecLog("CDIBMovie::Release");
    Cleanup();
    CDIBSprite::Release();
}

bool CDIBMovie::Initialize()
{
    AddExecLog("CDIBMovie::Initialize");
    Cleanup();
    return true;
}

bool CDIBMovie::Read(const char* name)
{
    AddExecLog("CDIBMovie::Read");
    Cleanup();
    CFileJoin* data = mServices.data;
    if (data == nullptr || mServices.clock == nullptr || name == nullptr || !data->Open(name)) return false;
    const uint32_t size = data->GetSize();
    std::vector<uint8_t> bytes;
    bool whole = false;
    if (size > 0) {
        // A failed allocation is caught here so that control still reaches the Close below and the
        // source is not left with an open member.
        try {
            bytes.resize(size);
            uint32_t got = 0;
            // A read may deliver less than was asked for, so it repeats from where the last one
            // ended; 0 before the full size leaves whole false.
            while (got < size) {
                const uint32_t n = data->Read(bytes.data() + got, size - got);
                if (n == 0) break;
                got += n;
            }
            whole = got == size;
        } catch (const std::bad_alloc&) {
            AddExecLog("CDIBMovie::Read: no memory for the movie");
        }
    }
    data->Close();
    if (!whole) return false;
    SetName(name);

    platform::MovieOptions options;
    options.clock = mServices.clock;
    options.audio = nullptr;  // a movie image is silent: its sound is not even decoded
    options.stepped = mServices.stepped;
    std::string error;
    std::unique_ptr<platform::MovieDecoder> decoder = platform::OpenMovieFromMemory(std::move(bytes), options, &error);
    if (!decoder) {
        AddExecLog(("CDIBMovie::Read: " + error).c_str());
        return false;
    }
    // The image takes the movie's size; the decoder copies only into an image of exactly that size.
    CDIBImage::Release();
    if (!CDIBSprite::Create(decoder->Width(), decoder->Height())) {
        AddExecLog("CDIBMovie::Read: the image cannot be made");
        return false;
    }
    // Stored only once the image exists: on the earlier returns mDecoder stays null and the local
    // decoder frees itself.
    mDecoder = std::move(decoder);
    mDecoder->WaitForNewFrame(0, kFirstFrameWaitMs);
    UpdateImage();
    mMovedThisFrame = false;
    mPaused = false;
    mPauseCount = 0;
    mPlaying = true;
    mFinished = false;
    mDamageReported = false;
    mRate = 0.0f;
    mLoopCount = 0;
    mLoopsDone = 0;
    return true;
}

void CDIBMovie::Move(int32_t)
{
    AddExecLog("CDIBMovie::Move");
    if (!mDecoder || mMovedThisFrame) return;
    if (mPlaying && !mFinished && mDecoder->IsFinished()) {
        if (!mDecoder->Error().empty()) {
            // Damage ends the movie where the decodable part ends, whatever the loop count.
            ReportDamage();
            Stop();
        } else if (mLoopsDone < mLoopCount) {
            // With Play(2) the first end makes this 1 and the second makes it 2, each seeking
            // back; at the third end 2 < 2 fails and the movie finishes, after three plays.
            ++mLoopsDone;
            mDecoder->SeekToStart();
        } else if (mLoopCount < 0) {
            // Endless loops are not counted, so mLoopsDone stays 0 however long the movie runs.
            mDecoder->SeekToStart();
        } else {
            // mPlaying stays true at a natural end, unlike after Stop, so IsPlaying alone does not
            // tell that the movie is over.
            mFinished = true;
        }
    }
    if (mPlaying && !mPaused) UpdateImage();
    mMovedThisFrame = true;
}

void CDIBMovie::ResetMove()
{
    AddExecLog("CDIBMovie::ResetMove");
    mMovedThisFrame = false;
}

void CDIBMovie::Play(int32_t loops)
{
    AddExecLog("CDIBMovie::Play");
    if (!mDecoder) return;
    mLoopCount = loops;
    mLoopsDone = 0;
    mFinished = false;
    mPlaying = true;
    // Stop leaves the decoder paused but mPaused false, so the SetPaused after this seek is also
    // what sets a stopped movie going again.
    mDecoder->SeekToStart();
    // A paused movie restarts paused; the pause is the scenario's to lift.
    mDecoder->SetPaused(mPaused);
}

bool CDIBMovie::SetRate(float rate)
{
    AddExecLog("CDIBMovie::SetRate");
    if (!mDecoder) return false;
    // A rate of 0 or below would stop the movie for good or run it backwards: the rate in use stays.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        AddExecLog("CDIBMovie::SetRate: refused");
        return false;
    }
    if (!mDecoder->SetRate(rate)) return false;
    mRate = rate;
    return true;
}

void CDIBMovie::SetPause(bool pause)
{
    AddExecLog("CDIBMovie::SetPause");
    if (!mDecoder || !mPlaying) return;
    if (pause) {
        // Two pauses count 1, then 2, and only the first reaches the decoder; the first resume
        // brings the count to 1 and returns, the second reaches 0 and lifts the pause.
        if (++mPauseCount > 1) return;
    } else {
        if (--mPauseCount > 0) return;
    }
    if (mPaused == pause) return;
    mDecoder->SetPaused(pause);
    mPaused = pause;
}

void CDIBMovie::Stop()
{
    AddExecLog("CDIBMovie::Stop");
    if (!mDecoder || !mPlaying) return;
    // The decoder is held, not freed, so a later Play can start the movie again.
    mDecoder->SetPaused(true);
    mPlaying = false;
    mPaused = false;
    mPauseCount = 0;
    mFinished = true;
}

void CDIBMovie::Cleanup()
{
    AddExecLog("CDIBMovie::Cleanup");
    // The decoder joins its thread and frees the movie bytes.
    mDecoder.reset();
    mPlaying = false;
    mPaused = false;
    mPauseCount = 0;
}

void CDIBMovie::UpdateImage()
{
    AddExecLog("CDIBMovie::UpdateImage");
    if (!mDecoder || m_pixels == nullptr) return;
    // Rows are packed at four bytes a pixel, so an image 320 wide has a stride of 1280 bytes.
    const platform::MovieFrameTarget target{m_pixels, static_cast<size_t>(m_size), m_width, m_height, m_width * 4, 32};
    // NoFrame and Refused leave the pixels as they were.
    mDecoder->CopyNewestFrame(target, nullptr);
}

void CDIBMovie::ReportDamage()
{
    AddExecLog("CDIBMovie::ReportDamage");
    if (mDamageReported) return;
    mDamageReported = true;
    AddExecLog(("CDIBMovie: " + mDecoder->Error()).c_str());
    if (mServices.errors) mServices.errors->ErrorRead("CDIBMovie", GetName());
}

CSpriteCache::MovieImageFactory MakeMovieImageFactory(const MovieImageServices& services)
{
    AddExecLog("MakeMovieImageFactory");
    // The services are captured by value, so the factory outlives the caller's struct, though not
    // the objects it points to.
    return [services](const char* name) -> std::unique_ptr<CDIBImage> {
        AddExecLog("MovieImageFactory");
        std::unique_ptr<CDIBMovie> movie(new (std::nothrow) CDIBMovie(services));
        if (!movie || !movie->Initialize() || !movie->Read(name)) return nullptr;
        return movie;
    };
}
