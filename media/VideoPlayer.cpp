#include "media/VideoPlayer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "base/NameStaysInSource.h"
#include "graphics/DIBImage.h"
#include "media/MovieSound.h"
#include "media/VideoOutput.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MovieDecoder.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// Real milliseconds Play waits for the first frame, so that the sound muxed before it is queued
// when the sound starts.
constexpr uint32_t kFirstFrameWaitMs = 500;

// A plain name stays below its folder: a name of its data source (NameStaysInSource) with no ':'
// at all, so no drive and no stream name either.
bool StaysInFolder(std::string_view name)
{
    return !name.empty() && name.find(':') == std::string_view::npos && NameStaysInSource(name);
}

}  // namespace

CVideoPlayer::CVideoPlayer(const VideoPlayerServices& services) : mServices(services) {}

CVideoPlayer::~CVideoPlayer()
{
    AddExecLog("CVideoPlayer::~CVideoPlayer");
    Cleanup();
}

bool CVideoPlayer::Initialize(IVideoOutput* output)
{
    AddExecLog("CVideoPlayer::Initialize");
    Cleanup();
    mStill.reset();
    mPicture.reset();
    auto still = std::make_unique<CDIBImage>();
    auto picture = std::make_unique<CDIBImage>();
    if (!still->Create(kWidth, kHeight) || !picture->Create(kWidth, kHeight)) return false;
    still->FillFull(kBlack);
    picture->FillFull(kBlack);
    mStill = std::move(still);
    mPicture = std::move(picture);
    mOutput = output;
    return true;
}

bool CVideoPlayer::Play(const char* name, bool toImage)
{
    AddExecLog("CVideoPlayer::Play");
    if (IsSetUp()) Cleanup();
    mToImage = toImage;
    // A movie that cannot play is not the end of the one before.
    mFinished = false;
    if (name == nullptr || *name == '\0' || !mStill || !mPicture) return false;

    std::unique_ptr<platform::File> file;
    uint64_t begin = 0;
    uint64_t size = 0;
    CFileJoin* data = mServices.sources ? mServices.sources->GetFileJoin(DS_DATA) : nullptr;
    const intptr_t id = data ? data->OpenMulti(name) : 0;
    if (id != 0) {
        // The member's whole offset: an archive may be larger than 2 GiB.
        begin = data->GetBeginOffsetMulti64(id);
        size = data->GetSizeMulti(id);
        file = data->GetHandleMulti(id);
        data->CloseMulti(id);
        if (!file) return false;
    } else {
        if (!StaysInFolder(name)) {
            AddExecLogText("CVideoPlayer::Play: a plain name outside its folder is refused");
            return false;
        }
        file = std::make_unique<platform::File>();
        if (!file->Open(mServices.plainFolder + name, platform::Access::Read, platform::Disposition::OpenExisting))
            return false;
        const int64_t bytes = file->Size();
        if (bytes <= 0) return false;
        size = static_cast<uint64_t>(bytes);
    }
    if (!Setup(std::move(file), begin, size)) return false;

    mStill->FillFull(kBlack);
    mPicture->FillFull(kBlack);
    mName = name;
    mShownSerial = 0;
    mShowingStill = false;
    mDamageReported = false;
    mPaused = false;
    mPauseCount = 0;
    mFinished = false;
    mPlaying = true;
    return true;
}

bool CVideoPlayer::Setup(std::unique_ptr<platform::File> file, uint64_t begin, uint64_t size)
{
    AddExecLog("CVideoPlayer::Setup");
    if (mServices.clock == nullptr) return false;
    // Declared first so that on every way out the decoder, which writes into it, goes first.
    std::unique_ptr<CMovieSound> sound;
    if (mServices.audio) sound = std::make_unique<CMovieSound>(*mServices.audio);
    platform::MovieOptions options;
    options.clock = mServices.clock;
    options.audio = sound.get();
    options.stepped = mServices.stepped;
    std::string error;
    std::unique_ptr<platform::MovieDecoder> decoder = platform::OpenMovieFromFile(std::move(file), begin, size, options,
                                                                                  &error);
    if (!decoder) {
        AddExecLogText(("CVideoPlayer::Setup: " + error).c_str());
        return false;
    }
    // At once: the decoder's first sound waits for its format.
    const bool withSound = sound && sound->SetFormat(decoder->AudioRate(), decoder->AudioChannels());

    std::unique_ptr<CDIBImage> frame;
    if (decoder->Width() != kWidth || decoder->Height() != kHeight) {
        frame = std::make_unique<CDIBImage>();
        if (!frame->Create(decoder->Width(), decoder->Height())) {
            AddExecLogText("CVideoPlayer::Setup: the frame image cannot be made");
            return false;
        }
    }

    // The first frame, and with it the sound muxed before it, so that the sound starts whole.
    if (mServices.stepped) {
        decoder->NewestFrame();
    } else {
        decoder->WaitForNewFrame(0, kFirstFrameWaitMs);
    }
    if (withSound) {
        const uint64_t startFrame = static_cast<uint64_t>(std::max<int64_t>(decoder->PositionMs(), 0)) *
                                    decoder->AudioRate() / 1000;
        sound->Start(Attenuation(mVolume), startFrame);
    }
    mFrame = std::move(frame);
    mSound = std::move(sound);
    mDecoder = std::move(decoder);
    return true;
}

void CVideoPlayer::Move(int32_t)
{
    AddExecLog("CVideoPlayer::Move");
    if (!IsSetUp()) return;
    if (mPlaying && !mFinished && mDecoder->IsFinished()) {
        mFinished = true;
        if (!mDecoder->Error().empty()) {
            // Damage ends the movie where its decodable part ends, as an abort of playback.
            ReportDamage();
            Stop();
        }
    }
    if (mSound) mSound->Feed();
}

void CVideoPlayer::Draw()
{
    AddExecLog("CVideoPlayer::Draw");
    if (!IsSetUp() || !mPlaying || mOutput == nullptr) return;
    if (mToImage && mPaused) {
        mShowingStill = true;
        mOutput->PresentVideoFrame(*mStill);
        return;
    }
    if (mToImage) WaitForFrame();
    UpdateImage();
    mShowingStill = false;
    mOutput->PresentVideoFrame(*mPicture);
}

void CVideoPlayer::WaitForFrame()
{
    AddExecLog("CVideoPlayer::WaitForFrame");
    if (!mServices.stepped) {
        mDecoder->WaitForNewFrame(mShownSerial, kFrameWaitMs);
        return;
    }
    // A driven clock moves only when someone sleeps on it: the wait is a sleep, a millisecond at a
    // time, until the next frame is due.
    for (uint32_t waited = 0; waited < kFrameWaitMs; ++waited) {
        if (mDecoder->WaitForNewFrame(mShownSerial, 0) || mDecoder->IsFinished()) return;
        mServices.clock->SleepMs(1);
    }
}

void CVideoPlayer::UpdateImage()
{
    AddExecLog("CVideoPlayer::UpdateImage");
    if (mDecoder->NewestFrame().serial == mShownSerial) return;
    CDIBImage& target = mFrame ? *mFrame : *mPicture;
    const platform::MovieFrameTarget to{target.GetPixels(),    static_cast<size_t>(target.GetSize()),
                                        target.GetWidth(),     target.GetHeight(),
                                        target.GetWidth() * 4, 32};
    platform::MovieFrameInfo info;
    if (mDecoder->CopyNewestFrame(to, &info) != platform::MovieCopy::Copied) return;
    mShownSerial = info.serial;
    if (mFrame) mStretch.Run(*mFrame, *mPicture);
}

void CVideoPlayer::UpdateEndFrame()
{
    AddExecLog("CVideoPlayer::UpdateEndFrame");
    if (!IsSetUp() || !mToImage) return;
    mPicture->Copy(mStill->GetPixels());
    mStill->FillAlpha(255);
}

void CVideoPlayer::Stop()
{
    AddExecLog("CVideoPlayer::Stop");
    if (!IsSetUp() || !mPlaying) return;
    UpdateEndFrame();
    mDecoder->SetPaused(true);
    if (mSound) mSound->Stop();
    mPlaying = false;
    mPaused = false;
    mPauseCount = 0;
}

void CVideoPlayer::SetPause(bool pause)
{
    AddExecLog("CVideoPlayer::SetPause");
    if (!IsSetUp() || !mPlaying) return;
    if (pause) {
        if (++mPauseCount > 1) return;
    } else {
        if (--mPauseCount > 0) return;
    }
    if (mPaused == pause) return;
    if (pause) UpdateEndFrame();
    mDecoder->SetPaused(pause);
    if (mSound) mSound->SetPaused(pause);
    mPaused = pause;
}

void CVideoPlayer::SetVolume(int32_t index)
{
    AddExecLog("CVideoPlayer::SetVolume");
    mVolume = index;
    if (mSound) mSound->SetVolume(Attenuation(index));
}

void CVideoPlayer::Cleanup()
{
    AddExecLog("CVideoPlayer::Cleanup");
    // The decoder joins its thread and closes the file; then nothing writes into the sound.
    mDecoder.reset();
    mSound.reset();
    mFrame.reset();
    // Without a movie nothing plays: the frame loop must not go on drawing a movie that is gone.
    mPlaying = false;
    mPaused = false;
    mPauseCount = 0;
}

const CDIBImage* CVideoPlayer::GetShownImage() const
{
    AddExecLog("CVideoPlayer::GetShownImage");
    return mShowingStill ? mStill.get() : mPicture.get();
}

int32_t CVideoPlayer::Attenuation(int32_t index) const
{
    AddExecLog("CVideoPlayer::Attenuation");
    const int32_t i = std::clamp(index, 0, kVolumeCount - 1);
    if (mServices.volumeTable.size() >= static_cast<size_t>(kVolumeCount))
        return mServices.volumeTable[static_cast<size_t>(i)];
    return i == 0 ? platform::kAudioVolumeMin : platform::kAudioVolumeMax;
}

void CVideoPlayer::ReportDamage()
{
    AddExecLog("CVideoPlayer::ReportDamage");
    if (mDamageReported) return;
    mDamageReported = true;
    AddExecLogText(("CVideoPlayer: " + mDecoder->Error()).c_str());
    if (mServices.errors) mServices.errors->ErrorRead("CVideoPlayer", mName.c_str());
}
