// Sound and video of the main window: the sound device and the players made at start-up and
// deleted at shut-down, their step in every frame, their pause, and the full-screen movie shown in
// place of the back buffer.
#include <cstdio>
#include <span>

#include "base/ExecLog.h"
#include "frame/App.h"
#include "frame/MainWindow.h"
#include "frame/SoundDump.h"
#include "graphics/DIBImage.h"
#include "graphics/SpriteCache.h"
#include "media/DIBMovie.h"
#include "media/VolumeTable.h"
#include "platform/Geometry.h"
#include "platform/Services.h"
#include "scenario/SaveData.h"

namespace {

// The system sounds, members of the SE source: 0 cancel, 1 decide, 2 cursor. A game without them
// plays no system sounds.
const char* const kSystemSoundNames[CSystemSE::kCount] = {"SYS_CANCEL", "SYS_DECIDE", "SYS_CURSOR"};

}  // namespace

bool CMainWindow::CreateMediaServices()
{
    AddExecLog("CMainWindow::CreateMediaServices");
    platform::Services& services = platform::Get();
    platform::Clock& clock = *services.clock;
    // A driven clock moves only when the game sleeps. The mix then waits for the stream threads it
    // wakes, and the movies decode up to the clock at every look, so that what is heard and seen
    // depends on the frames alone, the same on every run.
    const bool stepped = dynamic_cast<platform::DrivenClock*>(&clock) != nullptr;

    // 11. The sound device: SDL's output, or without a display the null device that keeps time.
    // An output that cannot be opened falls back to the null device, so that the game plays on
    // silently with every sound loading, playing and ending on time.
    platform::NullAudioOptions nullOptions;
    nullOptions.waitForNotifyConsumers = stepped;
    auto dsound = std::make_unique<CDSound>();
    if (dsound->Initialize(services.headless ? platform::AudioBackend::null : platform::AudioBackend::sdl, clock, 44100,
                           2, 16, nullOptions)) {
        if (!dsound->GetFallbackReason().empty()) {
            AddExecLogText(
                ("CMainWindow::CreateMediaServices: no sound output, " + dsound->GetFallbackReason()).c_str());
        }
        mpDSound = std::move(dsound);
    } else {
        AddExecLogText(
            "CMainWindow::CreateMediaServices: the sound device cannot be made; the game runs without sound");
    }
    if (!GetSoundDumpPath().empty()) {
        mpSoundDump = std::make_unique<platform::WavWriter>();
        if (!mpSoundDump->Open(GetSoundDumpPath())) {
            std::fprintf(stderr, "game: cannot write the sound dump %s\n", GetSoundDumpPath().c_str());
            mpSoundDump.reset();
        } else if (mpDSound) {
            mpDSound->GetDevice()->SetDumpSink(mpSoundDump.get());
        }
    }
    CDSound* device = mpDSound.get();
    const ConfigData& config = mpSaveData->ConfigData;

    // 12. Effects, with the system sounds when SystemSE is set.
    mpSEBuffer = std::make_unique<CSEBuffer>();
    if (!mpSEBuffer->Initialize(device, mpFileJoin[DS_SE].get())) return false;
    if (!config.seOn) mpSEBuffer->SetMute(true);
    mpSEBuffer->SetVolume(config.seVolume);
    if (mSystemSE) mSystemSound.Load(mpSEBuffer.get(), kSystemSoundNames);
    mpEffectPlayer = std::make_unique<CSEBufferPlayer>(*mpSEBuffer);
    mScreenServices.effects = mpEffectPlayer.get();

    // 13. Music, which the screen changes play, sinking under voices when BGMSmallVolume is set.
    mpBGMBuffer = std::make_unique<CBGMBuffer>();
    if (!mpBGMBuffer->Initialize(device, mpFileJoin[DS_BGM].get())) return false;
    if (!config.bgmOn) mpBGMBuffer->SetMute(true);
    mpBGMBuffer->SetVolume(config.bgmVolume);
    mpBGMBuffer->SetSmallVolumeSetting([this] { return mBGMSmallVolume; });
    mpFlowMusic = std::make_unique<CBGMFlowMusic>(*mpBGMBuffer);
    mpMusicPlayer = std::make_unique<CBGMBufferPlayer>(*mpBGMBuffer);
    mScreenServices.music = mpMusicPlayer.get();

    // 14. Voices.
    mpVoiceBuffer = std::make_unique<CVoiceBuffer>();
    if (!mpVoiceBuffer->Initialize(device, mpFileJoin[DS_VOICE].get())) return false;
    if (!config.voiceOn) mpVoiceBuffer->SetMute(true);
    mpVoiceBuffer->SetVolume(config.voiceVolume);
    // A saved game keeps what the music and effect players play and puts it back when loaded.
    mpSaveSound = std::make_unique<CSaveSoundPlayers>(*mpBGMBuffer, *mpSEBuffer, *mpVoiceBuffer);
    mpSaveData->SetSoundPlayers(mpSaveSound->Get());
    mpVoicePlayer = std::make_unique<CVoiceBufferPlayer>(*mpVoiceBuffer);
    mScreenServices.voice = mpVoicePlayer.get();

    // 15. The full-screen movie player, showing its frames in this window. Plain movie names are
    // taken from the install folder, where the game's files are.
    VideoPlayerServices video;
    video.sources = this;
    video.clock = &clock;
    video.audio = device ? device->GetDevice() : nullptr;
    video.volumeTable = std::span<const int32_t>(VolumeTable, kVolumeTableSize);
    video.plainFolder = GetInstallFolder();
    video.errors = this;
    video.stepped = stepped;
    mpVideoPlayer = std::make_unique<CVideoPlayer>(video);
    if (!mpVideoPlayer->Initialize(this)) return false;
    mScreenServices.video = mpVideoPlayer.get();

    // Movies in layers: the image cache makes a movie image for every ".mpg" name.
    MovieImageServices movies;
    movies.data = mpFileJoin[DS_DATA].get();
    movies.clock = &clock;
    movies.errors = this;
    movies.stepped = stepped;
    mpSpriteCache->SetMovieImageFactory(MakeMovieImageFactory(movies));
    return true;
}

void CMainWindow::DeleteMediaServices()
{
    AddExecLog("CMainWindow::DeleteMediaServices");
    // Newest first. Each stream player ends its thread as it goes (a stop never waits on a thread
    // that waits for the mix), and nothing pumps the device meanwhile.
    mScreenServices.video = nullptr;
    mpVideoPlayer.reset();
    if (mpSaveData) mpSaveData->SetSoundPlayers({});
    mpSaveSound.reset();
    mScreenServices.voice = nullptr;
    mpVoicePlayer.reset();
    mpVoiceBuffer.reset();
    mpFlowMusic.reset();
    mScreenServices.music = nullptr;
    mpMusicPlayer.reset();
    mpBGMBuffer.reset();
    mSystemSound.Release();
    mScreenServices.effects = nullptr;
    mpEffectPlayer.reset();
    mpSEBuffer.reset();
    if (mpDSound) {
        if (platform::AudioDevice* device = mpDSound->GetDevice()) device->SetDumpSink(nullptr);
        mpDSound.reset();
    }
    if (mpSoundDump) {
        if (!mpSoundDump->Close()) {
            std::fprintf(stderr, "game: cannot write the sound dump %s\n", GetSoundDumpPath().c_str());
        }
        mpSoundDump.reset();
    }
}

void CMainWindow::MoveMediaServices(int tick)
{
    AddExecLog("CMainWindow::MoveMediaServices");
    PumpSound();
    const auto ms = static_cast<uint32_t>(tick);
    if (mpSEBuffer) mpSEBuffer->Move(ms);
    if (mpBGMBuffer) mpBGMBuffer->Move(ms);
    if (mpVoiceBuffer) mpVoiceBuffer->Move(ms);
    if (mpVideoPlayer) mpVideoPlayer->Move(tick);
}

void CMainWindow::PumpSound()
{
    AddExecLog("CMainWindow::PumpSound");
    // Under no player's lock: the null device mixes up to now and may wait for the stream threads
    // it wakes, which take their player's lock to refill.
    if (mpDSound) mpDSound->Pump();
}

void CMainWindow::PausePlayers(bool pause)
{
    AddExecLog("CMainWindow::PausePlayers");
    if (mpSEBuffer) mpSEBuffer->SetPause(pause);
    if (mpBGMBuffer) mpBGMBuffer->SetPause(pause);
    if (mpVoiceBuffer) mpVoiceBuffer->SetPause(pause);
    if (mpVideoPlayer) mpVideoPlayer->SetPause(pause);
}

void CMainWindow::PausePlayersOnActivation(bool pause)
{
    AddExecLog("CMainWindow::PausePlayersOnActivation");
    if (mpVideoPlayer) mpVideoPlayer->SetPause(pause);
    if (mpBGMBuffer) mpBGMBuffer->SetPause(pause);
    if (mpSEBuffer) mpSEBuffer->SetPause(pause);
    if (mpVoiceBuffer) mpVoiceBuffer->SetPause(pause);
}

void CMainWindow::PlaySysSE(int index)
{
    AddExecLog("CMainWindow::PlaySysSE");
    // Nothing for an index outside 0..2 or a sound that was not read (SystemSE off, or missing).
    mSystemSound.PlaySysSE(index);
}

bool CMainWindow::MovieSetsFrameRate() const
{
    AddExecLog("CMainWindow::MovieSetsFrameRate");
    return mpVideoPlayer && mpVideoPlayer->DrawsAtMovieRate();
}

bool CMainWindow::DrawMovie()
{
    AddExecLog("CMainWindow::DrawMovie");
    if (!mpVideoPlayer || !mpVideoPlayer->IsPlay()) return false;
    mpVideoPlayer->Draw();
    // In image mode Draw waited for the movie's frame: the time it waited is mixed before anything
    // else happens.
    PumpSound();
    return true;
}

bool CMainWindow::PaintMovie()
{
    AddExecLog("CMainWindow::PaintMovie");
    if (!mpVideoPlayer || !mpVideoPlayer->IsPlay()) return false;
    const CDIBImage* shown = mpVideoPlayer->GetShownImage();
    if (shown == nullptr) return false;
    PresentVideoFrame(*shown);
    return true;
}

void CMainWindow::PresentVideoFrame(const CDIBImage& picture)
{
    AddExecLog("CMainWindow::PresentVideoFrame");
    if (!mWnd || picture.GetPixels() == nullptr || picture.GetWidth() != platform::kPictureWidth ||
        picture.GetHeight() != platform::kPictureHeight)
        return;
    // The whole picture: the window shows it in place of the back buffer, which is presented whole
    // again once the movie has gone.
    mWnd->Present(picture.GetPixels(), platform::kPictureWidth, platform::kPictureHeight, {platform::kPictureRect});
}
