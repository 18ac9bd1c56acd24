#include "platform/ffmpeg/ffmpeg_movie_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// MPEG-1 stores each side of the picture in 12 bits.
constexpr int kMaxSide = 4095;
// A timestamp further than this past its predecessor, or not after it, belongs to damaged data:
// the frame is given its predecessor's time plus one frame time instead, so that a bad stamp can
// neither hold the movie up for hours nor send it back.
constexpr double kMaxStepMs = 2000;
// libswscale writes whole groups of pixels, past the end of a row whose width is not a multiple
// of the group (6 pixels past a 330-pixel row), and wants rows 16-byte aligned: the converted
// frames have rows padded to 64 bytes and 256 bytes more after the last row.
constexpr size_t kRowAlign = 64;
constexpr size_t kTailBytes = 256;
// The longest the decode thread sleeps between two looks at the clock: a driven clock moves
// without telling anyone.
constexpr double kMaxSleepMs = 20;

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

const char kDamaged[] = "the movie data is damaged or cut short";

}  // namespace

std::unique_ptr<MovieDecoder> OpenMovieFromMemory(std::vector<uint8_t> bytes, const MovieOptions& options,
                                                  std::string* error)
{
    std::unique_ptr<ffmpeg::MovieSource> source;
    try {
        source = std::make_unique<ffmpeg::MemoryMovieSource>(std::move(bytes));
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    return ffmpeg::FfmpegMovieDecoder::Open(std::move(source), options, error);
}

std::unique_ptr<MovieDecoder> OpenMovieFromFile(std::unique_ptr<File> file, uint64_t offset, uint64_t size,
                                                const MovieOptions& options, std::string* error)
{
    auto source = ffmpeg::FileRegionMovieSource::Make(std::move(file), offset, size, error);
    if (!source) return nullptr;
    return ffmpeg::FfmpegMovieDecoder::Open(std::move(source), options, error);
}

namespace ffmpeg {

void FfmpegMovieDecoder::FormatCloser::operator()(AVFormatContext* context) const { avformat_close_input(&context); }
void FfmpegMovieDecoder::CodecFreer::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void FfmpegMovieDecoder::FrameFreer::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void FfmpegMovieDecoder::PacketFreer::operator()(AVPacket* packet) const { av_packet_free(&packet); }

std::unique_ptr<MovieDecoder> FfmpegMovieDecoder::Open(std::unique_ptr<MovieSource> source, const MovieOptions& options,
                                                       std::string* error)
{
    if (!options.clock) {
        if (error) *error = "no clock to pace the movie";
        return nullptr;
    }
    std::unique_ptr<FfmpegMovieDecoder> decoder;
    try {
        decoder.reset(new FfmpegMovieDecoder(options));
        if (!decoder->Setup(std::move(source), error)) return nullptr;
        uint32_t now = decoder->mClock.NowMs();
        decoder->mBaseReading = now;
        decoder->mIdleReading = now;
        decoder->mThread = std::thread(&FfmpegMovieDecoder::Run, decoder.get());
    } catch (const std::exception&) {
        // Allocation of the frame buffers or of the thread; the destructor frees what was made.
        if (error) *error = "out of memory";
        return nullptr;
    }
    return decoder;
}

FfmpegMovieDecoder::FfmpegMovieDecoder(const MovieOptions& options)
    : mClock(*options.clock), mSink(options.audio), mStepped(options.stepped)
{
}

FfmpegMovieDecoder::~FfmpegMovieDecoder()
{
    if (mThread.joinable()) {
        mStopping = true;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    sws_freeContext(mSws);
}

bool FfmpegMovieDecoder::Setup(std::unique_ptr<MovieSource> source, std::string* error)
{
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Damaged movies are expected input; what went wrong reaches the caller through Error.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    mAvio = MovieAvio::Make(std::move(source));
    if (!mAvio) return fail("out of memory");
    AVFormatContext* format = avformat_alloc_context();
    if (!format) return fail("out of memory");
    format->pb = mAvio->Context();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A long scan through damaged data gives up when the decoder is being destroyed.
    format->interrupt_callback.callback = [](void* opaque) -> int {
        return static_cast<FfmpegMovieDecoder*>(opaque)->mStopping.load() ? 1 : 0;
    };
    format->interrupt_callback.opaque = this;
    // Only the MPEG demuxers may take the bytes: anything else named .mpg is refused, not played.
    format->format_whitelist = av_strdup("mpeg,mpegvideo");
    if (!format->format_whitelist) {
        avformat_free_context(format);
        return fail("out of memory");
    }
    int result = avformat_open_input(&format, nullptr, nullptr, nullptr);  // frees format on failure
    if (result < 0) return fail("not an MPEG-1 movie (" + AvError(result) + ")");
    mFormat.reset(format);
    // An elementary stream carries no timestamps of its own (the demuxer's guesses skip frames):
    // its frames are timed by their number at the sequence header's frame rate.
    mCountFrames = std::strcmp(format->iformat->name, "mpegvideo") == 0;
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) return fail("the movie's streams cannot be read (" + AvError(result) + ")");

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->codec_id == AV_CODEC_ID_MPEG1VIDEO) {
            mVideoStream = static_cast<int>(i);
            break;
        }
    }
    if (mVideoStream < 0) return fail("the movie has no MPEG-1 video");
    AVStream* video = format->streams[mVideoStream];
    mWidth = video->codecpar->width;
    mHeight = video->codecpar->height;
    if (mWidth < 1 || mHeight < 1 || mWidth > kMaxSide || mHeight > kMaxSide)
        return fail("the movie's picture size is not valid");

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return fail("no MPEG-1 video decoder");
    mVideo.reset(avcodec_alloc_context3(codec));
    if (!mVideo) return fail("out of memory");
    result = avcodec_parameters_to_context(mVideo.get(), video->codecpar);
    if (result < 0) return fail("the video decoder cannot be set up (" + AvError(result) + ")");
    // One core, and frames in the order they are sent.
    mVideo->thread_count = 1;
    result = avcodec_open2(mVideo.get(), codec, nullptr);
    if (result < 0) return fail("the video decoder cannot be set up (" + AvError(result) + ")");

    if (video->time_base.num <= 0 || video->time_base.den <= 0) return fail("the movie's time base is not valid");
    mTickMs = av_q2d(video->time_base) * 1000.0;
    // MPEG-1 codes its frame rate (23.976 to 60 a second) in the sequence header.
    AVRational rate = av_guess_frame_rate(format, video, nullptr);
    double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    if (!(fps >= 1 && fps <= 120)) return fail("the movie's frame rate is not valid");
    mFrameMs = 1000.0 / fps;

    if (mSink && !OpenAudio(format)) {
        mAudio.reset();
        mAudioStream = -1;
        mAudioRate = 0;
        mAudioChannels = 0;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        int index = static_cast<int>(i);
        if (index != mVideoStream && index != mAudioStream) format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) mEstimateMs = format->duration / 1000;

    mPacket.reset(av_packet_alloc());
    mCurrent.frame.reset(av_frame_alloc());
    mAhead.frame.reset(av_frame_alloc());
    mAudioFrame.reset(av_frame_alloc());
    if (!mPacket || !mCurrent.frame || !mAhead.frame || !mAudioFrame) return fail("out of memory");
    mPitch = (static_cast<size_t>(mWidth) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
    size_t bytes = mPitch * static_cast<size_t>(mHeight) + kTailBytes;
    mFront.assign(bytes, 0);
    mBack.assign(bytes, 0);
    return true;
}

// A movie whose sound cannot be decoded plays silent.
bool FfmpegMovieDecoder::OpenAudio(AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO &&
            (par->codec_id == AV_CODEC_ID_MP1 || par->codec_id == AV_CODEC_ID_MP2 ||
             par->codec_id == AV_CODEC_ID_MP3)) {
            mAudioStream = static_cast<int>(i);
            break;
        }
    }
    if (mAudioStream < 0) return false;
    const AVCodecParameters* par = format->streams[mAudioStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    mAudio.reset(avcodec_alloc_context3(codec));
    if (!mAudio || avcodec_parameters_to_context(mAudio.get(), par) < 0) return false;
    mAudio->thread_count = 1;
    if (avcodec_open2(mAudio.get(), codec, nullptr) < 0) return false;
    mAudioRate = mAudio->sample_rate;
    mAudioChannels = mAudio->ch_layout.nb_channels;
    // MPEG audio is mono or stereo, at 8 to 48 kHz.
    return mAudioRate >= 8000 && mAudioRate <= 48000 && mAudioChannels >= 1 && mAudioChannels <= 2;
}

// ---- the decode thread ----

void FfmpegMovieDecoder::Run()
{
    std::unique_lock<std::mutex> lock(mLock);
    while (!mStop) {
        if (mSeekPending) {
            mSeekPending = false;
            mCurrent.held = false;
            mAhead.held = false;
            lock.unlock();
            Rewind();
            lock.lock();
            mAtEnd = false;
            continue;
        }
        // Keep one frame waiting for its time.
        if (!mCurrent.held && !mAtEnd) {
            lock.unlock();
            Next next = DecodeNext(mCurrent);
            lock.lock();
            if (next == Next::Frame)
                mCurrent.held = true;
            else
                EndReached();
            continue;
        }
        uint32_t now = mClock.NowMs();
        double time = MovieTimeLocked(now);
        if (mCurrent.held && mCurrent.timeMs <= time) {
            // Due. When its successor is due as well it is never shown, so it is not converted.
            if (!mAhead.held && !mAtEnd) {
                lock.unlock();
                Next next = DecodeNext(mAhead);
                lock.lock();
                if (next == Next::Frame)
                    mAhead.held = true;
                else
                    EndReached();
                continue;
            }
            if (mAhead.held && mAhead.timeMs <= time) {
                std::swap(mCurrent, mAhead);
                mAhead.held = false;
                continue;
            }
            lock.unlock();
            bool converted = Convert(mCurrent.frame.get());
            lock.lock();
            if (mSeekPending) continue;
            if (converted) {
                std::swap(mFront, mBack);
                mFrontInfo.serial += 1;
                mFrontInfo.index = mCurrent.index;
                mFrontInfo.timeMs = std::llround(mCurrent.timeMs);
            }
            mCurrent.held = false;
            if (mAhead.held) {
                std::swap(mCurrent, mAhead);
                mAhead.held = false;
            }
            mChanged.notify_all();
            continue;
        }
        if (!mCurrent.held && mAtEnd && !mFinished && time >= mEndMs) {
            mFinished = true;
            mChanged.notify_all();
            continue;
        }
        // Nothing is due at this reading: report it, then sleep until the next frame's time, a
        // command, or the next look at the clock.
        mIdle = true;
        mIdleReading = now;
        mIdleCommands = mCommands;
        mChanged.notify_all();
        if (mPaused || mFinished) {
            mWake.wait(lock);
        } else {
            double dueMs = mCurrent.held ? mCurrent.timeMs : mEndMs;
            double sleepMs = std::clamp((dueMs - time) / mRate, 1.0, kMaxSleepMs);
            mWake.wait_for(lock, std::chrono::microseconds(static_cast<int64_t>(sleepMs * 1000)));
        }
        mIdle = false;
    }
    mThreadDone = true;
    mChanged.notify_all();
}

FfmpegMovieDecoder::Next FfmpegMovieDecoder::DecodeNext(Decoded& out)
{
    // Each pass reads one packet or ends the input, and the source is finite: the loop ends.
    for (;;) {
        if (mStopping) return Next::End;
        int result = avcodec_receive_frame(mVideo.get(), out.frame.get());
        if (result == 0) {
            if (out.frame->decode_error_flags || (out.frame->flags & AV_FRAME_FLAG_CORRUPT)) Note(kDamaged);
            Stamp(out);
            return Next::Frame;
        }
        if (result == AVERROR_EOF) return Next::End;
        if (result != AVERROR(EAGAIN)) {
            Note("the movie's picture cannot be decoded (" + AvError(result) + ")");
            return Next::End;
        }
        if (mInputEnded) return Next::End;
        result = av_read_frame(mFormat.get(), mPacket.get());
        if (result < 0) {
            if (mAvio->ReadFailed())
                Note("the movie cannot be read");
            else if (result != AVERROR_EOF)
                Note(std::string(kDamaged) + " (" + AvError(result) + ")");
            mInputEnded = true;
            avcodec_send_packet(mVideo.get(), nullptr);  // the decoder gives out what it holds
            if (mAudio) DecodeAudio(nullptr);
            continue;
        }
        if (mPacket->flags & AV_PKT_FLAG_CORRUPT) Note(kDamaged);
        if (mPacket->stream_index == mVideoStream) {
            result = avcodec_send_packet(mVideo.get(), mPacket.get());
            if (result < 0) Note(kDamaged);
        } else if (mPacket->stream_index == mAudioStream) {
            DecodeAudio(mPacket.get());
        }
        av_packet_unref(mPacket.get());
    }
}

void FfmpegMovieDecoder::Stamp(Decoded& out)
{
    double expected = mNextIndex == 0 ? 0.0 : mLastTimeMs + mFrameMs;
    double timeMs = expected;
    int64_t pts = out.frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE && !mCountFrames) {
        if (!mOriginKnown) {
            // The first stamped frame fixes where movie time 0 lies in the stream's time.
            mOriginPts = pts - std::llround(expected / mTickMs);
            mOriginKnown = true;
        }
        double stamped = (static_cast<double>(pts) - static_cast<double>(mOriginPts)) * mTickMs;
        if (mNextIndex == 0 || (stamped > mLastTimeMs && stamped <= mLastTimeMs + kMaxStepMs)) timeMs = stamped;
    }
    out.timeMs = timeMs;
    out.index = mNextIndex++;
    mLastTimeMs = timeMs;
}

void FfmpegMovieDecoder::DecodeAudio(const AVPacket* packet)
{
    if (avcodec_send_packet(mAudio.get(), packet) < 0 && packet) Note(kDamaged);
    while (avcodec_receive_frame(mAudio.get(), mAudioFrame.get()) == 0) {
        DeliverAudio(mAudioFrame.get());
        av_frame_unref(mAudioFrame.get());
    }
}

void FfmpegMovieDecoder::DeliverAudio(const AVFrame* frame)
{
    int channels = frame->ch_layout.nb_channels;
    // The sink was told one format; a frame in another comes from damaged data and is dropped.
    if (frame->sample_rate != mAudioRate || channels != mAudioChannels || frame->nb_samples <= 0) {
        Note(kDamaged);
        return;
    }
    auto samples = static_cast<size_t>(frame->nb_samples);
    mPcm.resize(samples * static_cast<size_t>(channels));
    int16_t* out = mPcm.data();
    auto fromFloat = [](float v) {
        // As libswresample converts: scale by 2^15, round to nearest, saturate.
        long s = std::lrintf(v * 32768.0f);
        return static_cast<int16_t>(std::clamp<long>(s, -32768, 32767));
    };
    switch (frame->format) {
    case AV_SAMPLE_FMT_S16:
        std::memcpy(out, frame->data[0], mPcm.size() * sizeof(int16_t));
        break;
    case AV_SAMPLE_FMT_S16P:
        for (int c = 0; c < channels; ++c) {
            const auto* in = reinterpret_cast<const int16_t*>(frame->extended_data[c]);
            for (size_t i = 0; i < samples; ++i) out[i * channels + c] = in[i];
        }
        break;
    case AV_SAMPLE_FMT_FLT: {
        const auto* in = reinterpret_cast<const float*>(frame->data[0]);
        for (size_t i = 0; i < mPcm.size(); ++i) out[i] = fromFloat(in[i]);
        break;
    }
    case AV_SAMPLE_FMT_FLTP:
        for (int c = 0; c < channels; ++c) {
            const auto* in = reinterpret_cast<const float*>(frame->extended_data[c]);
            for (size_t i = 0; i < samples; ++i) out[i * channels + c] = fromFloat(in[i]);
        }
        break;
    default:
        return;  // the MPEG audio decoders give none of the others
    }
    mSink->Write(out, samples);
}

bool FfmpegMovieDecoder::Convert(const AVFrame* frame)
{
    // Damaged data may change the picture size mid-stream: such frames are scaled to the movie's
    // size, which the consumer's image was made with.
    mSws = sws_getCachedContext(mSws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), mWidth,
                                mHeight, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!mSws) {
        Note(kDamaged);
        return false;
    }
    uint8_t* planes[4] = {mBack.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {static_cast<int>(mPitch), 0, 0, 0};
    return sws_scale(mSws, frame->data, frame->linesize, 0, frame->height, planes, pitches) > 0;
}

void FfmpegMovieDecoder::Rewind()
{
    mInputEnded = false;
    mNextIndex = 0;
    mOriginKnown = false;
    mLastTimeMs = 0;
    int result = av_seek_frame(mFormat.get(), -1, 0, AVSEEK_FLAG_BYTE);
    avcodec_flush_buffers(mVideo.get());
    if (mAudio) avcodec_flush_buffers(mAudio.get());
    if (result < 0) {
        Note("the movie cannot be played again (" + AvError(result) + ")");
        mInputEnded = true;
        avcodec_send_packet(mVideo.get(), nullptr);
    }
}

void FfmpegMovieDecoder::EndReached()
{
    mAtEnd = true;
    if (mNextIndex == 0) {
        NoteLocked("the movie has no picture that can be decoded");
        mEndMs = 0;
    } else {
        mEndMs = mLastTimeMs + mFrameMs;
    }
    mEndKnown = true;
}

// ---- under the lock ----

double FfmpegMovieDecoder::MovieTimeLocked(uint32_t now) const
{
    if (mPaused) return mBaseMs;
    // The clock wraps every 2^32 ms; the unsigned difference stays right across the wrap.
    return mBaseMs + static_cast<double>(static_cast<uint32_t>(now - mBaseReading)) * mRate;
}

void FfmpegMovieDecoder::RebaseLocked(uint32_t now)
{
    mBaseMs = MovieTimeLocked(now);
    mBaseReading = now;
}

void FfmpegMovieDecoder::CatchUpLocked(std::unique_lock<std::mutex>& lock)
{
    if (!mStepped) return;
    uint32_t now = mClock.NowMs();
    mWake.notify_all();
    mChanged.wait(lock, [&] {
        return mThreadDone ||
               (mIdle && !mSeekPending && mIdleCommands == mCommands && static_cast<int32_t>(mIdleReading - now) >= 0);
    });
}

void FfmpegMovieDecoder::NoteLocked(const std::string& what)
{
    if (mError.empty()) mError = what;
}

void FfmpegMovieDecoder::Note(const std::string& what)
{
    std::lock_guard<std::mutex> lock(mLock);
    NoteLocked(what);
}

// ---- the consumer's side ----

MovieCopy FfmpegMovieDecoder::CopyNewestFrame(const MovieFrameTarget& target, MovieFrameInfo* info)
{
    std::unique_lock<std::mutex> lock(mLock);
    CatchUpLocked(lock);
    const uint64_t rowBytes = static_cast<uint64_t>(mWidth) * 4;
    if (!target.pixels || target.width != mWidth || target.height != mHeight || target.bitsPerPixel != 32 ||
        target.pitch < 0 || static_cast<uint64_t>(target.pitch) < rowBytes ||
        target.bytes < static_cast<uint64_t>(target.pitch) * static_cast<uint64_t>(mHeight - 1) + rowBytes)
        return MovieCopy::Refused;
    if (mFrontInfo.serial == 0) return MovieCopy::NoFrame;
    auto* out = static_cast<uint8_t*>(target.pixels);
    for (int32_t y = 0; y < mHeight; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(target.pitch),
                    mFront.data() + static_cast<size_t>(y) * mPitch, rowBytes);
    if (info) *info = mFrontInfo;
    return MovieCopy::Copied;
}

MovieFrameInfo FfmpegMovieDecoder::NewestFrame()
{
    std::unique_lock<std::mutex> lock(mLock);
    CatchUpLocked(lock);
    return mFrontInfo;
}

bool FfmpegMovieDecoder::WaitForNewFrame(uint64_t afterSerial, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mLock);
    if (mStepped) {
        CatchUpLocked(lock);
    } else {
        mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return mFrontInfo.serial > afterSerial || mFinished || mThreadDone; });
    }
    return mFrontInfo.serial > afterSerial;
}

bool FfmpegMovieDecoder::IsFinished()
{
    std::unique_lock<std::mutex> lock(mLock);
    CatchUpLocked(lock);
    return mFinished;
}

std::string FfmpegMovieDecoder::Error()
{
    std::unique_lock<std::mutex> lock(mLock);
    CatchUpLocked(lock);
    return mError;
}

void FfmpegMovieDecoder::SeekToStart()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mBaseMs = 0;
        mBaseReading = mClock.NowMs();
        mFinished = false;
        mSeekPending = true;
        ++mCommands;
    }
    mWake.notify_all();
}

void FfmpegMovieDecoder::SetPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (paused == mPaused) return;
        RebaseLocked(mClock.NowMs());
        mPaused = paused;
        ++mCommands;
    }
    mWake.notify_all();
}

bool FfmpegMovieDecoder::IsPaused()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mPaused;
}

bool FfmpegMovieDecoder::SetRate(double rate)
{
    if (!(rate > 0) || !std::isfinite(rate)) return false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        RebaseLocked(mClock.NowMs());
        mRate = rate;
        ++mCommands;
    }
    mWake.notify_all();
    return true;
}

double FfmpegMovieDecoder::Rate()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRate;
}

int64_t FfmpegMovieDecoder::PositionMs()
{
    std::unique_lock<std::mutex> lock(mLock);
    CatchUpLocked(lock);
    double time = MovieTimeLocked(mClock.NowMs());
    if (mEndKnown) time = std::min(time, mEndMs);
    // A huge rate can carry movie time past any count of milliseconds before the end is known.
    return std::llround(std::min(time, 1e15));
}

int64_t FfmpegMovieDecoder::DurationMs()
{
    std::unique_lock<std::mutex> lock(mLock);
    CatchUpLocked(lock);
    return mEndKnown ? std::llround(mEndMs) : mEstimateMs;
}

}  // namespace ffmpeg
}  // namespace platform
