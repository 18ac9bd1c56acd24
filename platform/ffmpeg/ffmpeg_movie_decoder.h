#pragma once
// The movie decoder on FFmpeg: libavformat demuxes over a MovieAvio, libavcodec decodes MPEG-1
// video and MPEG audio, libswscale converts each shown frame to BGRA. One decode thread runs the
// whole pipeline; the consumer and the thread meet under one lock, which guards the pacing state,
// the completion state and the newest frame. FFmpeg's objects are touched by the opening thread
// until the decode thread starts, and by the decode thread alone afterwards.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MovieDecoder.h"
#include "platform/ffmpeg/ffmpeg_movie_source.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform::ffmpeg {

class FfmpegMovieDecoder final : public MovieDecoder {
public:
    static std::unique_ptr<MovieDecoder> Open(std::unique_ptr<MovieSource> source, const MovieOptions& options,
                                              std::string* error);
    ~FfmpegMovieDecoder() override;

    int32_t Width() const override { return mWidth; }
    int32_t Height() const override { return mHeight; }
    int32_t AudioRate() const override { return mAudioRate; }
    int32_t AudioChannels() const override { return mAudioChannels; }

    MovieCopy CopyNewestFrame(const MovieFrameTarget& target, MovieFrameInfo* info) override;
    MovieFrameInfo NewestFrame() override;
    bool WaitForNewFrame(uint64_t afterSerial, uint32_t timeoutMs) override;
    bool IsFinished() override;
    std::string Error() override;
    void SeekToStart() override;
    void SetPaused(bool paused) override;
    bool IsPaused() override;
    bool SetRate(double rate) override;
    double Rate() override;
    int64_t PositionMs() override;
    int64_t DurationMs() override;

private:
    struct FormatCloser {
        void operator()(AVFormatContext* context) const;
    };
    struct CodecFreer {
        void operator()(AVCodecContext* context) const;
    };
    struct FrameFreer {
        void operator()(AVFrame* frame) const;
    };
    struct PacketFreer {
        void operator()(AVPacket* packet) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

    // A decoded picture waiting for its time.
    struct Decoded {
        FramePtr frame;
        double timeMs = 0;
        int64_t index = 0;
        bool held = false;
    };
    enum class Next { Frame, End };

    explicit FfmpegMovieDecoder(const MovieOptions& options);
    bool Setup(std::unique_ptr<MovieSource> source, std::string* error);
    bool OpenAudio(AVFormatContext* format);

    // Decode thread.
    void Run();
    Next DecodeNext(Decoded& out);
    void Stamp(Decoded& out);
    void DecodeAudio(const AVPacket* packet);
    void DeliverAudio(const AVFrame* frame);
    bool Convert(const AVFrame* frame);
    void Rewind();
    void EndReached();  // under the lock

    // Under the lock.
    double MovieTimeLocked(uint32_t now) const;
    void RebaseLocked(uint32_t now);
    void CatchUpLocked(std::unique_lock<std::mutex>& lock);
    void NoteLocked(const std::string& what);
    void Note(const std::string& what);

    Clock& mClock;
    MovieAudioSink* const mSink;
    const bool mStepped;

    // FFmpeg's state. The AVIO outlives the format context that reads through it.
    std::unique_ptr<MovieAvio> mAvio;
    std::unique_ptr<AVFormatContext, FormatCloser> mFormat;
    std::unique_ptr<AVCodecContext, CodecFreer> mVideo;
    std::unique_ptr<AVCodecContext, CodecFreer> mAudio;
    std::unique_ptr<AVPacket, PacketFreer> mPacket;
    FramePtr mAudioFrame;
    SwsContext* mSws = nullptr;
    int mVideoStream = -1;
    int mAudioStream = -1;
    double mTickMs = 0;         // one tick of the video stream's time base, in milliseconds
    double mFrameMs = 0;        // one frame time
    bool mCountFrames = false;  // frames are timed by their number, not their timestamps
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    size_t mPitch = 0;  // of the converted frames
    int32_t mAudioRate = 0;
    int32_t mAudioChannels = 0;
    std::vector<int16_t> mPcm;

    // Decode thread: the pass through the stream.
    bool mInputEnded = false;
    int64_t mNextIndex = 0;
    int64_t mOriginPts = 0;
    bool mOriginKnown = false;
    double mLastTimeMs = 0;
    Decoded mCurrent;  // the next frame to hand over
    Decoded mAhead;    // its successor, decoded to see whether the current one is already stale

    // Under mLock.
    std::mutex mLock;
    std::condition_variable mWake;     // to the decode thread: a command or a catch-up request
    std::condition_variable mChanged;  // from it: a frame, the end, or an idle report
    bool mStop = false;
    bool mThreadDone = false;
    bool mPaused = false;
    double mRate = 1.0;
    double mBaseMs = 0;         // movie time at mBaseReading
    uint32_t mBaseReading = 0;  // clock reading
    bool mSeekPending = false;
    uint64_t mCommands = 0;  // counts the commands that change the pacing
    bool mAtEnd = false;     // the pass has no more frames
    bool mEndKnown = false;
    double mEndMs = 0;
    int64_t mEstimateMs = -1;
    bool mFinished = false;
    std::string mError;
    // The decode thread's last idle report: nothing was due at this clock reading after these commands.
    bool mIdle = false;
    uint32_t mIdleReading = 0;
    uint64_t mIdleCommands = 0;
    // The hand-over: mFront is the newest frame; mBack is converted into outside the lock.
    std::vector<uint8_t> mFront;
    std::vector<uint8_t> mBack;
    MovieFrameInfo mFrontInfo;

    std::atomic<bool> mStopping{false};  // the destructor runs: the decode thread leaves what it does
    std::thread mThread;
};

}  // namespace platform::ffmpeg
