/*
 * Runs one screen at a time and swaps it for another through a transition. ChangeScreen and
 * ReturnScreen only record the next screen, take pictures of the old and new one and start the
 * effect and music; Move then steps both on later frames and does the swap once neither is
 * outstanding. The old screen stays alive but is not moved until that swap, so it may ask for a
 * change from inside its own Move. mNextPending covers the whole span and makes further requests
 * fail.
 */
#include "frame/RootFlow.h"

#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "base/Input.h"
#include "base/SystemTexts.h"
#include "frame/MainWindow.h"
#include "frame/ScreenSurface.h"
#include "graphics/DIBImage.h"
#include "platform/Messages.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBBaseScreen.h"

namespace {

// Left or right button pressed, Ctrl held, Enter pressed.
const KeyTblEntry kSkipTable[] = {
    {platform::key::LButton, KEYTEST_PRESSED},
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Control, KEYTEST_DOWN},
    {platform::key::Return, KEYTEST_PRESSED},
    {0, 0},
};

// A description that names no kind would start no transition and the change would never end: it
// runs as the shortest cut instead, as the first screen change does for "none".
OverlapParam Usable(const OverlapParam* p)
{
    // A null pointer, type 0 and type 16 all miss this range and become the cut below.
    if (p && p->type >= 1 && p->type <= 15) return *p;
    OverlapParam cut;
    cut.type = 1;
    cut.timed.duration = 1;
    return cut;
}

// Transitions and the music wait advance by the real frame length: a frame 12 ms late gives 42.
// Without a main window the nominal 30 is used.
int FrameTick()
{
    CMainWindow* w = GetMainWindow();
    return w ? w->GetFrameTick() : 30;
}

}  // namespace

CRootFlow::CRootFlow() {}

// Inside a destructor the call reaches this class's own Release, even when the object was of a
// derived class.
CRootFlow::~CRootFlow() { Release(); }

bool CRootFlow::Initialize()
{
    AddExecLog("CRootFlow::Initialize");
    Release();
    {
        // The game cannot start without its first scenario.
        CSnrBuffer start(nullptr);
        // Only tests that the scenario can be read; the buffer is dropped at the end of the block.
        if (!start.Read("START")) {
            if (CMainWindow* w = GetMainWindow()) w->ErrorMsg(kDataReadError);
            return false;
        }
    }
    mpOverlap = new CDIBOverlap();
    mpFromImage = new CDIBImage();
    mpToImage = new CDIBImage();
    // Objects made before a failure stay in their members until Release deletes them.
    if (!mpFromImage->Create(800, 600) || !mpToImage->Create(800, 600)) {
        if (CMainWindow* w = GetMainWindow()) w->ErrorMemory("CRootFlow", "mpOVImage");
        return false;
    }
    return true;
}

// Every pointer is nulled after its delete, so Release can run again: Initialize calls it first
// and the destructor last. With mpOverlap null, Move and Draw do nothing and both change requests
// are refused.
void CRootFlow::Release()
{
    AddExecLog("CRootFlow::Release");
    delete mpCurrent;
    mpCurrent = nullptr;
    delete mpNext;
    mpNext = nullptr;
    mNextPending = false;
    DeleteStack();
    delete mpOverlap;
    mpOverlap = nullptr;
    delete mpFromImage;
    mpFromImage = nullptr;
    delete mpToImage;
    mpToImage = nullptr;
    mSecondPending = false;
    mMusicPending = false;
    mMusicState = 0;
}

bool CRootFlow::IsChanging() const
{
    // mNextPending alone still tells of the change when the first stage has ended and nothing else
    // would show it.
    return mNextPending || mSecondPending || mMusicPending || (mpOverlap && mpOverlap->IsActive());
}

void CRootFlow::DeleteStack()
{
    for (int i = 0; i < mDepth; ++i) {
        delete mpStack[i];
        mpStack[i] = nullptr;
    }
    mDepth = 0;
}

// Stores the screen on top and takes ownership; null, when there was no current screen to keep, is
// ignored. With all 256 slots used, slot 0 is deleted, the other 255 move down one, and the new
// screen lands in slot 255.
void CRootFlow::Push(CDIBBaseScreen* screen)
{
    if (!screen) return;
    if (mDepth == kStackSize) {
        // A full stack gives up its oldest screen rather than losing the one that asked to stay.
        delete mpStack[0];
        std::memmove(mpStack, mpStack + 1, sizeof(mpStack[0]) * (kStackSize - 1));
        --mDepth;
    }
    mpStack[mDepth++] = screen;
}

bool CRootFlow::ChangeScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music,
                             CDIBBaseScreen* next, bool keep)
{
    AddExecLog("CRootFlow::ChangeScreen");
    if (IsChanging() || !mpOverlap) {
        // The screen handed over is ours: a refused one must not be lost.
        delete next;
        return false;
    }
    // Stacked screens go at once, while the current one must last until the transition has
    // finished with it.
    if (!keep) DeleteStack();
    // Set before StartStages, which paints the new picture from mpNext.
    mpNext = next;
    mNextPending = true;
    mKeep = keep;
    StartStages(effect, second, true);
    StartMusic(music);
    return true;
}

bool CRootFlow::ReturnScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music,
                             int count)
{
    AddExecLog("CRootFlow::ReturnScreen");
    if (IsChanging() || !mpOverlap) return false;
    // Drops the screens above the wanted one. With four stacked and count 3, slots 3 and 2 are
    // deleted, slot 1 becomes the next screen and slot 0 stays. A count of 1 or less takes the
    // top.
    for (int i = 0; i < count - 1; ++i) {
        if (mDepth == 0) return false;
        delete mpStack[--mDepth];
        mpStack[mDepth] = nullptr;
    }
    if (mDepth == 0) return false;
    mpNext = mpStack[--mDepth];
    // Ownership moves to mpNext; the emptied slot keeps the screen from having two owners.
    mpStack[mDepth] = nullptr;
    mNextPending = true;
    mKeep = false;
    // A screen returned to is painted as it was left: no first-stage hook.
    StartStages(effect, second, false);
    StartMusic(music);
    return true;
}

// Runs when the new screen's stage begins: at once for a single transition, from Move for a second
// one. The hook comes before the copy so that what it prepares is in the picture.
void CRootFlow::PaintNext(bool firstStageHook)
{
    if (mpNext) {
        if (firstStageHook) mpNext->OnChangeScreen1st();
        mpNext->CopyImage(mpToImage);
    } else {
        mpToImage->FillFull(0);
    }
}

void CRootFlow::StartStages(const OverlapParam* effect, const OverlapParam* second, bool firstStageHook)
{
    if (mpCurrent) {
        // The transition works from this still picture, as the old screen is no longer moved or
        // drawn.
        mpCurrent->CopyImage(mpFromImage);
    } else {
        mpFromImage->FillFull(0);
    }
    if (!second) {
        PaintNext(firstStageHook);
        mSecondPending = false;
    } else {
        // The first stage goes to black; the new screen prepares itself when the second starts.
        mpToImage->FillFull(mSecondColor);
        mSecond = Usable(second);
        mSecondPending = true;
    }
    mpOverlap->InitEffect(mpFromImage, mpToImage, Usable(effect));
}

void CRootFlow::StartMusic(const FlowBGMParam* music)
{
    if (!music) {
        mMusicPending = false;
        return;
    }
    mMusic = *music;
    // The copied name may fill all 256 bytes, so the last one is forced to end it.
    mMusic.name[sizeof mMusic.name - 1] = '\0';
    mMusicPending = true;
    mWaitElapsed = 0;
    mSkipped = false;
    mMusicState = 0;
    // Named to the player now, ahead of the Read that comes only after the wait and any fade-out.
    if (mMusic.flags & FlowBGMParam::kPlay) mpMusic->Cache(mMusic.name);
}

// One step of the music sequence; false while the change must wait for the music.
bool CRootFlow::StepMusic(int tick)
{
    // Capped because a larger unsigned wait would turn negative as an int and count as already
    // over.
    const int wait = static_cast<int>(std::min<uint32_t>(mMusic.wait, 0x7FFFFFFF));
    switch (mMusicState) {
    case 0:
        // With a wait of 100 and ticks of 30 the count goes 30, 60, 90, 100, and the fourth step
        // moves on. Returning true lets a second transition start meanwhile.
        if (mWaitElapsed < wait) mWaitElapsed = std::min(mWaitElapsed + tick, wait);
        if (mWaitElapsed >= wait) mMusicState = 10;
        return true;
    case 10:
        if (mMusic.flags & FlowBGMParam::kFadeOut) {
            mpMusic->Stop(mMusic.fadeOut);
            mMusicState = 11;
        } else {
            mMusicState = 20;
        }
        // Holds back the second transition, so a fade-out is over before the new screen appears.
        return false;
    case 11:
        if (!mpMusic->IsPlaying() && !mpMusic->IsFading()) {
            mMusicState = 20;
            return true;
        }
        return false;
    case 20:
        if ((mMusic.flags & FlowBGMParam::kPlay) && (mMusic.flags & FlowBGMParam::kForce)) {
            mpMusic->Read(mMusic.name);
            mpMusic->Play(mMusic.fadeIn, true);
            mMusicState = 21;
        } else if (mMusic.flags & FlowBGMParam::kPlay) {
            // Music already playing under this name carries on without a restart.
            if (mpMusic->CheckPlaying(mMusic.name)) {
                mMusicState = 30;
            } else if (mpMusic->Read(mMusic.name)) {
                // The next step finds it playing.
                mpMusic->Play(mMusic.fadeIn, true);
            } else {
                // Music that cannot be read is given up, so the screen change still completes.
                mMusicState = 30;
            }
        } else {
            mMusicState = 30;
        }
        return true;
    case 21:
        if (mpMusic->IsPlaying() && !mpMusic->IsFading()) mMusicState = 30;
        return true;
    case 30:
    default:
        mMusicState = 0;
        mSkipped = false;
        mMusicPending = false;
        return true;
    }
}

void CRootFlow::Move()
{
    AddExecLog("CRootFlow::Move");
    if (!mpOverlap) return;
    // Nothing is outstanding: the current screen gets its ordinary frame. This is why a transition
    // must really start once requested; an inactive one would be taken for no change and the swap
    // below never reached.
    if (!mpOverlap->IsActive() && !mMusicPending) {
        if (mpCurrent) {
            mpCurrent->Move();
            mpCurrent->UpdateForcus();
            mpCurrent->Update();
        }
        return;
    }
    CMainWindow* w = GetMainWindow();
    const int tick = FrameTick();
    bool ready = true;
    if (mMusicPending) {
        // A skip seen in an earlier frame cuts the music short too: running fades are finished and
        // the wait counts as used up.
        if (mSkipped) {
            mpMusic->SetFinishFade();
            mWaitElapsed = static_cast<int>(std::min<uint32_t>(mMusic.wait, 0x7FFFFFFF));
        }
        ready = StepMusic(tick);
    }
    CInput* input = w ? w->GetInput() : nullptr;
    if ((input && input->CheckKeyTbl(kSkipTable)) || (w && w->GetNoneEffect())) {
        mpOverlap->SetSkip(true);
        // Noted after the music step, so it acts on the music from the next frame.
        mSkipped = true;
    }
    mpOverlap->Move(tick);
    if (!mpOverlap->IsActive()) {
        // The first stage is done and the music permits the second, which starts from the colour
        // the first ended on.
        if (mSecondPending && ready) {
            mpFromImage->FillFull(mSecondColor);
            PaintNext(true);
            mpOverlap->InitEffect(mpFromImage, mpToImage, mSecond);
            mSecondPending = false;
        } else if (!mSecondPending && !mMusicPending) {
            if (mKeep) {
                Push(mpCurrent);
            } else {
                delete mpCurrent;
            }
            mpCurrent = nullptr;
            CDIBBaseScreen* next = mpNext;
            mpNext = nullptr;
            // Cleared before OnChangeScreen2nd, so IsChanging is already false while the hook
            // runs.
            mNextPending = false;
            if (next) {
                next->OnChangeScreen2nd();
                mpCurrent = next;
                mpCurrent->ResetForcusInAll();
            } else if (w) {
                // No screen to show: the game has ended, and the window closes without asking.
                w->PostMsg(platform::msg::Close);
            }
        }
    }
    if (w && w->GetScreenSurface()) w->GetScreenSurface()->AddAll();
}

void CRootFlow::Draw(CDIBImage* target)
{
    AddExecLog("CRootFlow::Draw");
    if (!target || !mpOverlap) return;
    if (mpOverlap->IsActive()) {
        mpOverlap->Draw(target);
    } else if (!mpCurrent || mNextPending) {
        // The transition is over but the music is not: the target is left as it is until the swap.
        return;
    } else if (mMusicPending) {
        target->FillFull(0);
    } else {
        mpCurrent->Draw(target);
    }
}
