#pragma once
// The full-screen movie player: one MPEG-1 movie over the whole game window, for the title's
// opening movie and the scenario's MOVIE command (through the movie screen). The movie is streamed
// from the DATA source (an archive member through a read handle of its own, or the member's file
// in a folder source), or from a plain file under the plain folder when DATA does not have it.
// Its sound plays through the audio device at the volume set; its frames are shown through the
// video output, stretched to 800x600 when the movie's size differs.
//
// The main window makes one at start-up, calls Move every frame and Draw in place of presenting
// the back buffer while a movie plays (IsPlay), and passes the game's pause on with SetPause.
// There are two display modes:
// - image mode: Draw waits for the movie's next frame (at most kFrameWaitMs) and shows it, so the
//   frame loop runs at the movie's rate and does not wait for its own period (DrawsAtMovieRate);
// - window mode: Draw shows the newest frame without waiting and the frame loop keeps its own
//   period, as it does when a video window of the system shows the movie.
//
// A damaged or truncated movie plays what can be decoded and then ends as a finished movie, with
// the read-error box. Every failure of Play frees whatever it had made.
//
// Main thread only; the decoder reads the movie and decodes it on a thread of its own.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "media/MovieStretch.h"
#include "platform/Geometry.h"

namespace platform {
class AudioDevice;
class Clock;
class File;
class MovieDecoder;
}  // namespace platform

class CDIBImage;
class CMovieSound;
class IDataSources;
class IErrorReport;
class IVideoOutput;

// What the player needs of the game; nothing is owned and everything outlives the player.
struct VideoPlayerServices {
    IDataSources* sources = nullptr;         // DATA
    platform::Clock* clock = nullptr;        // paces playback
    platform::AudioDevice* audio = nullptr;  // null: movies play silent
    // The volume table: the attenuation (hundredths of a decibel) of each volume index. With
    // fewer than 500 entries index 0 is silence and every other index full volume.
    std::span<const int32_t> volumeTable;
    // Engine path ending in '\' that plain names (not in DATA) are taken from; empty: the current
    // folder.
    std::string plainFolder;
    IErrorReport* errors = nullptr;  // the read-error box of a damaged movie; null: traced only
    // Every query of the playback first lets the decoder catch up with the clock, and the frame
    // wait of image mode sleeps on the clock: on a driven clock a movie then plays the same way
    // on every run (headless runs and tests).
    bool stepped = false;
};

class CVideoPlayer {
public:
    static constexpr int32_t kWidth = platform::kPictureWidth;
    static constexpr int32_t kHeight = platform::kPictureHeight;
    static constexpr int32_t kVolumeCount = 500;
    // The longest Draw waits for a new frame in image mode (ms of the clock); the frame shown last
    // is shown again when none came.
    static constexpr uint32_t kFrameWaitMs = 100;

    explicit CVideoPlayer(const VideoPlayerServices& services);
    virtual ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    // Releases everything, makes the 800x600 still image and the picture shown, and keeps the
    // output (not owned; may be null: nothing is shown). False when the images cannot be made.
    bool Initialize(IVideoOutput* output);
    // Plays name from its start: a member of DATA, else a plain file. Plain names must stay below
    // the plain folder: a drive ("C:"), a leading '\' or '/' or a ".." component is refused.
    // toImage chooses image mode, else window mode. False when the movie is neither in DATA nor a
    // readable plain file, is not an MPEG-1 movie, or cannot be set up.
    bool Play(const char* name, bool toImage);
    // Each frame: notes the end of the movie (finished; a damaged movie also stops, reported once)
    // and feeds its sound.
    void Move(int32_t ms);
    // Shows the movie while it plays: image mode waits for the next frame (or shows the still
    // image while paused), window mode shows the newest frame. Nothing otherwise.
    void Draw();
    // Keeps the last frame shown in the still image (image mode), stops picture and sound.
    void Stop();
    // Nested pause; pausing keeps the frame in the still image (image mode).
    void SetPause(bool pause);
    // A volume index, kept for the next movies; while a movie is open its sound takes it at once.
    void SetVolume(int32_t index);
    // Closes the movie and frees its decoder, sound and file.
    void Cleanup();

    bool IsPlay() const { return mPlaying; }
    // The movie has reached its end (or was stopped by damage); playing stays set until Stop.
    bool IsFinished() const { return mFinished; }
    bool IsPause() const { return mPaused; }
    bool IsImageMode() const { return mToImage; }
    bool IsSetUp() const { return mDecoder != nullptr; }
    int32_t GetVolume() const { return mVolume; }
    // True while Draw paces the frame loop: in image mode, while the movie plays on (not paused,
    // not at its end), each Draw waits for the next frame, and the loop then runs its next frame
    // without waiting for its period. Otherwise (window mode, a paused or finished movie, none)
    // the loop keeps its period.
    bool DrawsAtMovieRate() const { return IsSetUp() && mPlaying && mToImage && !mPaused && !mFinished; }
    // The 800x600 frame kept at a pause or a stop (black from Play until then; alpha 255).
    CDIBImage* GetStillImage() { return mStill.get(); }
    // What the last Draw showed (the still image while paused in image mode), for repainting
    // the window; null before Initialize.
    const CDIBImage* GetShownImage() const;
    // The attenuation of a volume index through the table.
    int32_t Attenuation(int32_t index) const;

private:
    // Opens the decoder over [begin, begin + size) of file, with the sound and the frame image.
    bool Setup(std::unique_ptr<platform::File> file, uint64_t begin, uint64_t size);
    // Waits (image mode) for a frame newer than the one shown.
    void WaitForFrame();
    // Copies the newest frame, when it is new, into the picture shown.
    void UpdateImage();
    void UpdateEndFrame();
    void ReportDamage();

    VideoPlayerServices mServices;
    IVideoOutput* mOutput = nullptr;
    std::string mName;
    bool mToImage = false;
    bool mPlaying = false;
    bool mFinished = false;
    bool mPaused = false;
    bool mShowingStill = false;
    bool mDamageReported = false;
    int32_t mPauseCount = 0;
    int32_t mVolume = 255;  // until the movie screen sets one
    uint64_t mShownSerial = 0;
    std::unique_ptr<CDIBImage> mStill;
    std::unique_ptr<CDIBImage> mPicture;  // 800x600, what Draw shows
    std::unique_ptr<CDIBImage> mFrame;    // the movie's own size, when that is not 800x600
    CMovieStretch mStretch;
    // Declared before the decoder, so that it is destroyed after the decoder that writes into it.
    std::unique_ptr<CMovieSound> mSound;
    std::unique_ptr<platform::MovieDecoder> mDecoder;
};
