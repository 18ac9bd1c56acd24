#pragma once
// A movie image: a sprite whose pixels are the newest frame of an MPEG-1 movie, so that a layer
// shows a movie as it shows a picture. The image cache makes one for every name whose extension is
// ".mpg" (any case), through the factory below. The movie file is read whole from the DATA source
// and decoded on a thread of the decoder's own, paced by the game's clock; the main thread copies
// the newest frame into the pixels when the layer moves. The movie's sound is never decoded.
//
// Once per frame: every layer showing the movie calls Move, but only the first call of a frame
// does anything (loop handling and the copy); the layer compositor calls ResetMove after its
// layers have moved, so a movie on two layers advances once per frame.
//
// A damaged or truncated movie plays what can be decoded, then stops on its last good frame as a
// finished movie, and the damage is reported once with the read-error box.
//
// Main thread only, like every image.
#include <cstdint>
#include <memory>

#include "graphics/DIBSprite.h"
#include "graphics/MovieImage.h"
#include "graphics/SpriteCache.h"

namespace platform {
class Clock;
class MovieDecoder;
}  // namespace platform

class CFileJoin;
class IErrorReport;

// What a movie image needs of the game; nothing is owned and everything outlives the images.
struct MovieImageServices {
    CFileJoin* data = nullptr;         // the DATA source the movies are read from
    platform::Clock* clock = nullptr;  // paces playback
    IErrorReport* errors = nullptr;    // the read-error box of a damaged movie; null: traced only
    // Every query of the playback first lets the decoder catch up with the clock, so that on a
    // driven clock the frames shown depend on the clock alone (headless runs and tests).
    bool stepped = false;
};

class CDIBMovie : public CMovieImage {
public:
    // Real milliseconds Read waits for the first frame; a movie whose first frame has not come by
    // then starts blank and shows its frames as they come.
    static constexpr uint32_t kFirstFrameWaitMs = 2000;

    explicit CDIBMovie(const MovieImageServices& services);
    ~CDIBMovie() override;

    // Cleanup, then the sprite's own release.
    void Release() override;
    // Releases whatever the movie holds; true.
    bool Initialize();
    // Reads the DATA member name whole, opens the movie, makes the image at the movie's size (one
    // cell covering it) and shows the first frame: playing once from the start, not paused, the
    // stored rate 0. False when the member cannot be read or is not an MPEG-1 movie; everything
    // made for it is freed then.
    bool Read(const char* name);

    // The layers' per-frame step (ms is the frame tick): at the end of the movie it plays again
    // while loops are left (or for ever with a negative count), else rests on the last frame;
    // then, playing and not paused, the newest frame is copied into the pixels. Only the first
    // call after ResetMove does anything.
    void Move(int32_t ms) override;
    // Allows the next Move.
    void ResetMove() override;

    // Plays from the start, loops more times after this play (negative: without end). Nothing
    // when no movie is open.
    void Play(int32_t loops) override;
    // Movie milliseconds per clock millisecond. A rate <= 0 (or not a number) is refused and the
    // rate in use kept; false then, and when no movie is open.
    bool SetRate(float rate) override;
    // The last rate set; 0 until SetRate succeeds (a layer saved then restores no rate).
    float GetRate() const override { return mRate; }
    // Nested: pausing twice takes two resumes. Nothing when no movie plays.
    void SetPause(bool pause) override;
    bool IsPause() const override { return mPaused; }
    // Stops playback for good; the image keeps its last frame.
    void Stop();
    // Closes the movie and frees the decoder and the movie bytes; the pixels stay.
    void Cleanup();

    bool IsSetUp() const { return mDecoder != nullptr; }
    bool IsPlaying() const { return mPlaying; }
    // The movie has reached its end with no loop left (it rests on its last frame), or was
    // stopped. Cleared by Read and Play.
    bool IsFinished() const { return mFinished; }
    int32_t GetLoopCount() const { return mLoopCount; }
    int32_t GetLoopsDone() const { return mLoopsDone; }

private:
    // The newest decoded frame into the pixels; a frame that does not fit is never copied.
    void UpdateImage();
    // Traces the decoder's fault and shows the read-error box, once per movie.
    void ReportDamage();

    MovieImageServices mServices;
    std::unique_ptr<platform::MovieDecoder> mDecoder;  // holds the movie bytes
    bool mMovedThisFrame = false;
    bool mPlaying = false;
    bool mPaused = false;
    bool mFinished = false;
    bool mDamageReported = false;
    int32_t mPauseCount = 0;
    float mRate = 0.0f;
    int32_t mLoopCount = 0;  // extra plays after the first; negative: without end
    int32_t mLoopsDone = 0;
};

// The image cache's movie-image factory: a CDIBMovie read from services.data, or null when the
// movie cannot be read.
CSpriteCache::MovieImageFactory MakeMovieImageFactory(const MovieImageServices& services);
