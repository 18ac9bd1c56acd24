/*
 * Plays a movie as a small state machine driven by Move, with mStep as its state: 0 starts the
 * player, 1 waits for the end or a skip, 2 takes over the last picture and cleans the player up,
 * and later steps ask for the return. Make and Initialize must have copied the parameters and
 * created the picture first. Drawing depends on the shared video player: while it plays, Draw
 * leaves the target alone, and afterwards it shows the kept picture.
 */
#include "screens/DIBMovieScreen.h"

#include <cstring>
#include <variant>

#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "media/VideoPlayer.h"
#include "scenario/SaveData.h"
#include "screens/CursorSelect.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"

namespace {

// Left or right button pressed, Escape pressed, Ctrl held.
const KeyTblEntry kSkipTable[] = {
    {platform::key::LButton, KEYTEST_PRESSED},
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Escape, KEYTEST_PRESSED},
    {platform::key::Control, KEYTEST_DOWN},
    {0, 0},
};

}  // namespace

CDIBMovieScreen::CDIBMovieScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

CDIBMovieScreen::~CDIBMovieScreen()
{
    AddExecLog("CDIBMovieScreen::~CDIBMovieScreen");
    // A screen taken away while its movie plays (the game closing) takes the movie with it, so
    // that the frame loop does not go on showing it.
    CVideoPlayer* player = Services().video;
    // Step 1 is the time between starting the movie and the cleanup in step 2. In other steps the
    // player is left alone, as it may not be working for this screen.
    if (mStep == 1 && player && player->IsSetUp()) {
        player->Stop();
        player->Cleanup();
    }
    Release();
}

bool CDIBMovieScreen::Initialize(const MovieScreenParam* param)
{
    AddExecLog("CDIBMovieScreen::Initialize");
    // Releasing first means a failed call leaves no picture from an earlier one, and the null
    // checks in Draw and CopyImage then hold.
    Release();
    if (param == nullptr) return false;
    mParam = *param;
    // Both names are cut at their last byte, so that later string calls stop inside the arrays
    // even if the caller filled them completely.
    mParam.file[sizeof mParam.file - 1] = '\0';
    mParam.nextMusic[sizeof mParam.nextMusic - 1] = '\0';
    // Built in a local and moved over only on success, so mpPicture is either null or a complete
    // picture.
    auto picture = std::make_unique<CDIBImage>();
    if (!picture->Create(kWidth, kHeight)) return false;
    mpPicture = std::move(picture);
    Services().clock->ResetLossTime();
    return true;
}

void CDIBMovieScreen::Release()
{
    AddExecLog("CDIBMovieScreen::Release");
    mpPicture.reset();
    CDIBBaseScreen::Release();
}

void CDIBMovieScreen::Move()
{
    AddExecLog("CDIBMovieScreen::Move");
    ScreenServices& services = Services();
    if (services.cursor) services.cursor->ChangeCursor(0);
    CVideoPlayer* player = services.video;
    switch (mStep) {
    case 0: {
        if (player && services.game) {
            const ConfigData& config = services.game->ConfigData;
            // With music switched off the movie plays at volume 0. The volume is set before Play
            // so that the first sound already has it.
            player->SetVolume(config.bgmOn ? config.bgmVolume : 0);
        }
        // A movie that cannot be started asks for the return in this same frame.
        if (!player || !player->Play(mParam.file, mParam.imageMode != 0)) OnEnd();
        mStep = 1;
        break;
    }
    case 1: {
        // The skip keys count only when the parameters allow it; the end of the movie is checked
        // either way.
        const bool skipped = mParam.skippable && services.input && services.input->CheckKeyTbl(kSkipTable);
        if (skipped || (player && player->IsFinished())) mStep = 2;
        break;
    }
    case 2:
        if (player) {
            // The order matters: the still is copied after the stop and before the cleanup, so the
            // screen owns its picture once the player has let go of the movie.
            player->Stop();
            if (CDIBImage* still = player->GetStillImage(); still && mpPicture)
                still->Copy(mpPicture.get(), 0, 0, 0, 0, still->GetWidth(), still->GetHeight());
            player->Cleanup();
        }
        // The window showed the movie: the whole picture is shown again, as when a video
        // window goes away.
        if (services.backBuffer) services.backBuffer->AddAll();
        mStep = 3;
        break;
    default:
        // Again every frame until the screen stack takes the screen away; it ignores the repeats.
        OnEnd();
        break;
    }
}

void CDIBMovieScreen::Draw(CDIBImage* target)
{
    AddExecLog("CDIBMovieScreen::Draw");
    const CVideoPlayer* player = Services().video;
    if ((player && player->IsPlay()) || !mpPicture || target == nullptr) return;
    mpPicture->Copy(target, 0, 0, 0, 0, mpPicture->GetWidth(), mpPicture->GetHeight());
}

// Unlike Draw, does not look at the player, so a caller gets the picture even while the movie
// plays.
void CDIBMovieScreen::CopyImage(CDIBImage* target)
{
    AddExecLog("CDIBMovieScreen::CopyImage");
    if (!mpPicture || target == nullptr) return;
    mpPicture->Copy(target, 0, 0, 0, 0, mpPicture->GetWidth(), mpPicture->GetHeight());
}

void CDIBMovieScreen::Update() { AddExecLog("CDIBMovieScreen::Update"); }

// Both halves of the fade share the same type and length. The music block is passed only when a
// next piece is named; otherwise the flow gets null.
void CDIBMovieScreen::OnEnd()
{
    AddExecLog("CDIBMovieScreen::OnEnd");
    OverlapParam toBlack;
    toBlack.type = 2;
    toBlack.timed.duration = kFadeMs;
    OverlapParam fromBlack = toBlack;
    FlowBGMParam music;
    const bool changeMusic = mParam.nextMusic[0] != '\0';
    if (changeMusic) {
        std::strncpy(music.name, mParam.nextMusic, sizeof music.name - 1);
        music.flags = FlowBGMParam::kPlay;
        music.wait = 0;
        music.fadeIn = kFadeMs;
        music.fadeOut = 0;
    }
    if (Services().flow) Services().flow->ReturnScreen(&toBlack, &fromBlack, changeMusic ? &music : nullptr, 1);
}

std::unique_ptr<CDIBBaseScreen> CDIBMovieScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                      const ScreenParam& param)
{
    AddExecLog("CDIBMovieScreen::Make");
    auto screen = std::make_unique<CDIBMovieScreen>(services, parent);
    // For a parameter block of another kind get_if gives null, which Initialize refuses, so the
    // result is null and the new screen is destroyed.
    if (!screen->Initialize(std::get_if<MovieScreenParam>(&param))) return nullptr;
    return screen;
}
