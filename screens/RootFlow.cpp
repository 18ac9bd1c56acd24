/*
 * Carries out the change from one screen to another, step by step over many frames. ChangeScreen
 * and ReturnScreen put the incoming screen in mpNext, paint pictures of both sides, start the
 * transition and arm the music sequence. Move then advances these instead of the current screen,
 * and swaps the screens once the last stage and the music are both done. Both entry points refuse
 * to work during a change, because they share mpNext, the two pictures and the transition.
 * Initialize comes first: without mpOverlap, requests are refused and Move and Draw do nothing.
 */
#include "screens/RootFlow.h"

#include <algorithm>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "base/SystemTexts.h"
#include "graphics/DIBImage.h"
#include "graphics/ScreenSurface.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBBaseScreen.h"
#include "screens/GameOptions.h"
#include "screens/ScreenServices.h"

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
    // A null pointer, type 0 or type 16 all fall through to the cut of type 1 with duration 1.
    if (p && p->type >= 1 && p->type <= 15) return *p;
    OverlapParam cut;
    cut.type = 1;
    cut.timed.duration = 1;
    return cut;
}

}  // namespace

CRootFlow::CRootFlow(ScreenServices& services) : mServices(services) {}

// A virtual call in a destructor runs this class's own Release, not an override in a derived
// class.
CRootFlow::~CRootFlow() { Release(); }

bool CRootFlow::Initialize()
{
    AddExecLog("CRootFlow::Initialize");
    // Lets Initialize be called again: screens, transition and pending flags of an earlier run go
    // first.
    Release();
    {
        // The game cannot start without its first scenario.
        CSnrBuffer start(mServices.sources->GetFileJoin(DS_PXS));
        const bool read = start.Read("START");
        // Stored before the failure return, so that GetStartReadError can tell the cause after a
        // false result.
        mStartReadError = start.GetReadError();
        if (!read) {
            mServices.errors->ErrorMsg(kDataReadError);
            return false;
        }
    }
    mpOverlap = std::make_unique<CDIBOverlap>(mServices.images, mServices.errors);
    mpFromImage = std::make_unique<CDIBImage>();
    mpToImage = std::make_unique<CDIBImage>();
    if (!mpFromImage->Create(800, 600) || !mpToImage->Create(800, 600)) {
        mServices.errors->ErrorMemory("CRootFlow", "mpOVImage");
        return false;
    }
    return true;
}

void CRootFlow::Release()
{
    AddExecLog("CRootFlow::Release");
    mpCurrent.reset();
    mpNext.reset();
    mNextPending = false;
    DeleteStack();
    // The transition was given pointers to the two pictures, so it goes before them.
    mpOverlap.reset();
    mpFromImage.reset();
    mpToImage.reset();
    mSecondPending = false;
    mMusicPending = false;
    mMusicState = 0;
}

bool CRootFlow::IsChanging() const
{
    // mNextPending is tested rather than mpNext, because a change that ends the game has a null
    // mpNext.
    return mNextPending || mSecondPending || mMusicPending || (mpOverlap && mpOverlap->IsActive());
}

void CRootFlow::DeleteStack()
{
    // Oldest first.
    for (std::unique_ptr<CDIBBaseScreen>& screen : mStack) screen.reset();
    // The loop above fixes the order of destruction, which vector::clear does not promise. Only
    // null pointers are left here.
    mStack.clear();
}

void CRootFlow::Push(std::unique_ptr<CDIBBaseScreen> screen)
{
    // On the first change there is no current screen, so keep has nothing to store.
    if (!screen) return;
    if (mStack.size() == kStackSize) {
        // A full stack gives up its oldest screen rather than losing the one that asked to stay.
        mStack.erase(mStack.begin());
    }
    mStack.push_back(std::move(screen));
}

bool CRootFlow::ChangeScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music,
                             std::unique_ptr<CDIBBaseScreen> next, bool keep)
{
    AddExecLog("CRootFlow::ChangeScreen");
    // A refused screen goes with next.
    if (IsChanging() || !mpOverlap) return false;
    // Stacked screens go at once, but the current one must live on: StartStages paints it as the
    // old picture, and Move pushes or deletes it at the end according to mKeep.
    if (!keep) DeleteStack();
    mpNext = std::move(next);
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
    // With count 3, two screens are dropped and the third from the top returns. A count of 1 or
    // less takes the top one.
    for (int i = 0; i < count - 1; ++i) {
        if (mStack.empty()) return false;
        mStack.pop_back();
    }
    if (mStack.empty()) return false;
    mpNext = std::move(mStack.back());
    mStack.pop_back();
    mNextPending = true;
    mKeep = false;
    // A screen returned to is painted as it was left: no first-stage hook.
    StartStages(effect, second, false);
    StartMusic(music);
    return true;
}

void CRootFlow::PaintNext(bool firstStageHook)
{
    if (mpNext) {
        // The hook has to run before the copy, so that the picture shows the screen as the hook
        // prepared it.
        if (firstStageHook) mpNext->OnChangeScreen1st();
        mpNext->CopyImage(mpToImage.get());
    } else {
        mpToImage->FillFull(0);
    }
}

void CRootFlow::StartStages(const OverlapParam* effect, const OverlapParam* second, bool firstStageHook)
{
    // With no current screen, as on the first change, the transition starts from black.
    if (mpCurrent) {
        mpCurrent->CopyImage(mpFromImage.get());
    } else {
        mpFromImage->FillFull(0);
    }
    if (!second) {
        PaintNext(firstStageHook);
        mSecondPending = false;
    } else {
        // The first stage goes to black; the new screen prepares itself when the second starts.
        mpToImage->FillFull(mSecondColor);
        // Kept as a copy, since the second stage starts in a later Move, when the caller's
        // description may be gone.
        mSecond = Usable(second);
        mSecondPending = true;
    }
    mpOverlap->InitEffect(mpFromImage.get(), mpToImage.get(), Usable(effect));
}

void CRootFlow::StartMusic(const FlowBGMParam* music)
{
    if (!music) {
        mMusicPending = false;
        return;
    }
    mMusic = *music;
    // A caller may have filled all 256 bytes; the name is read as a C string from here on.
    mMusic.name[sizeof mMusic.name - 1] = '\0';
    mMusicPending = true;
    mWaitElapsed = 0;
    mSkipped = false;
    mMusicState = 0;
    // Asked for before the wait begins, ahead of the Read in state 20.
    if (mMusic.flags & FlowBGMParam::kPlay) mpMusic->Cache(mMusic.name);
}

// One step of the music sequence; false while the change must wait for the music.
bool CRootFlow::StepMusic(int tick)
{
    // The states run 0 wait, 10 begin the fade-out, 11 wait for silence, 20 start the track, 21
    // wait out a forced track's fade-in, 30 finish. The limit keeps a large wait positive:
    // 0xFFFFFFFF as an int would be -1 and end the wait at once.
    const int wait = static_cast<int>(std::min<uint32_t>(mMusic.wait, 0x7FFFFFFF));
    switch (mMusicState) {
    case 0:
        if (mWaitElapsed < wait) mWaitElapsed = std::min(mWaitElapsed + tick, wait);
        if (mWaitElapsed >= wait) mMusicState = 10;
        // True, so a second stage may start during the wait; states 10 and 11 hold it back.
        return true;
    case 10:
        if (mMusic.flags & FlowBGMParam::kFadeOut) {
            mpMusic->Stop(mMusic.fadeOut);
            mMusicState = 11;
        } else {
            mMusicState = 20;
        }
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
            // A track already playing is left alone. One that cannot be read also ends the
            // sequence, so the change does not hang on it.
            if (mpMusic->CheckPlaying(mMusic.name)) {
                mMusicState = 30;
            } else if (mpMusic->Read(mMusic.name)) {
                // The next step finds it playing.
                mpMusic->Play(mMusic.fadeIn, true);
            } else {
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
    // The current screen gets its own step only when neither a transition nor music is running.
    if (!mpOverlap->IsActive() && !mMusicPending) {
        if (mpCurrent) {
            mpCurrent->Move();
            mpCurrent->UpdateForcus();
            mpCurrent->Update();
        }
        return;
    }
    const int tick = mServices.clock->GetFrameTick();
    bool ready = true;
    if (mMusicPending) {
        // mSkipped is set further down, after the music step, so a skip reaches the music one
        // frame after the transition. It finishes the fade and uses up the wait.
        if (mSkipped) {
            mpMusic->SetFinishFade();
            mWaitElapsed = static_cast<int>(std::min<uint32_t>(mMusic.wait, 0x7FFFFFFF));
        }
        ready = StepMusic(tick);
    }
    if (mServices.input->CheckKeyTbl(kSkipTable) || mServices.options->GetNoneEffect()) {
        mpOverlap->SetSkip(true);
        mSkipped = true;
    }
    mpOverlap->Move(tick);
    if (!mpOverlap->IsActive()) {
        // Without ready, the finished first stage stays in place and this test repeats each frame
        // until the old music is silent.
        if (mSecondPending && ready) {
            mpFromImage->FillFull(mSecondColor);
            PaintNext(true);
            mpOverlap->InitEffect(mpFromImage.get(), mpToImage.get(), mSecond);
            mSecondPending = false;
        } else if (!mSecondPending && !mMusicPending) {
            if (mKeep) {
                Push(std::move(mpCurrent));
            } else {
                mpCurrent.reset();
            }
            // Moved out and cleared before the hook below, so inside OnChangeScreen2nd IsChanging
            // is already false, while GetCurrentScreen still returns null.
            std::unique_ptr<CDIBBaseScreen> next = std::move(mpNext);
            mNextPending = false;
            if (next) {
                next->OnChangeScreen2nd();
                mpCurrent = std::move(next);
                mpCurrent->ResetForcusInAll();
            } else if (platform::EventLoop* events = platform::Get().events.get()) {
                // No screen to show: the game has ended, and the window closes without asking.
                events->Post(platform::msg::Close);
            }
        }
    }
    mServices.backBuffer->AddAll();
}

void CRootFlow::Draw(CDIBImage* target)
{
    AddExecLog("CRootFlow::Draw");
    if (!target || !mpOverlap) return;
    if (mpOverlap->IsActive()) {
        mpOverlap->Draw(target);
    } else if (!mpCurrent || mNextPending) {
        // Between stages, or while music outlasts the last stage, the target keeps its pixels.
        // Drawing mpCurrent here would bring the old screen back for a moment.
        return;
    } else if (mMusicPending) {
        target->FillFull(0);
    } else {
        mpCurrent->Draw(target);
    }
}
