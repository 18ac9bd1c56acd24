#pragma once
// The screen manager: owns the current screen and a stack of up to 256 suspended screens, and runs
// screen changes: one or two transitions between pictures of the old and the new screen, with an
// optional music change beside them. Each frame the main window calls Move and Draw. It owns every
// screen it holds. Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Overlap.h"
#include "media/FlowMusic.h"
#include "scenario/SnrBuffer.h"

class CDIBBaseScreen;
class CDIBImage;
struct ScreenServices;

// The music change that rides along a screen change.
struct FlowBGMParam {
    enum : uint32_t {
        kPlay = 1,     // play the named music
        kFadeOut = 2,  // fade the playing music out first
        kForce = 4,    // restart the named music even when it already plays
    };
    char name[256] = {};
    uint32_t flags = 0;
    uint32_t wait = 0;  // ms before the music steps start
    uint32_t fadeIn = 0;
    uint32_t fadeOut = 0;
};

class CRootFlow {
public:
    static constexpr int kStackSize = 256;

    // services: the frame clock, input, options, back buffer, image cache, errors and data sources
    // the changes use; not owned.
    explicit CRootFlow(ScreenServices& services);
    virtual ~CRootFlow();
    CRootFlow(const CRootFlow&) = delete;
    CRootFlow& operator=(const CRootFlow&) = delete;

    // Checks that the game's first scenario can be read and makes the transition and its two
    // pictures. False, after an error box, when one of them cannot be had.
    virtual bool Initialize();
    // Why the first scenario could not be read by the last Initialize (None when it could).
    SnrReadError GetStartReadError() const { return mStartReadError; }
    // Deletes every screen, the transition and its pictures.
    virtual void Release();

    // Changes to next (none: the game ends once the transition has run). keep pushes the current
    // screen to return to it later; otherwise it and every stacked screen are deleted. A request
    // while a change is pending deletes next and returns false.
    bool ChangeScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music,
                      std::unique_ptr<CDIBBaseScreen> next, bool keep);
    // Returns to the screen count levels down the stack, deleting the ones above it and the current
    // one. False when a change is pending or the stack is empty.
    bool ReturnScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music, int count);

    void Move();
    void Draw(CDIBImage* target);

    CDIBBaseScreen* GetCurrentScreen() const { return mpCurrent.get(); }
    bool HasCurrentScreen() const { return mpCurrent != nullptr; }
    // A change (a transition, a second stage or a music step) is outstanding.
    bool IsChanging() const;
    int GetStackDepth() const { return static_cast<int>(mStack.size()); }
    CDIBBaseScreen* GetStackedScreen(int i) const
    {
        return i >= 0 && i < GetStackDepth() ? mStack[static_cast<size_t>(i)].get() : nullptr;
    }
    int GetMusicState() const { return mMusicState; }

    // The music player the changes use; the silent one until the game has music. Not owned.
    void SetMusic(IFlowMusic* music) { mpMusic = music ? music : &mSilentMusic; }

private:
    // Paints the old picture and starts the first stage (and notes the second).
    void StartStages(const OverlapParam* effect, const OverlapParam* second, bool firstStageHook);
    // The incoming screen's picture into the to-image; black when the change goes to no screen.
    void PaintNext(bool firstStageHook);
    void StartMusic(const FlowBGMParam* music);
    bool StepMusic(int tick);
    void DeleteStack();
    void Push(std::unique_ptr<CDIBBaseScreen> screen);

    ScreenServices& mServices;
    std::unique_ptr<CDIBBaseScreen> mpCurrent;
    std::unique_ptr<CDIBBaseScreen> mpNext;
    bool mNextPending = false;  // a change is under way (its next screen may be none)
    bool mKeep = false;
    std::vector<std::unique_ptr<CDIBBaseScreen>> mStack;  // oldest first, at most kStackSize
    std::unique_ptr<CDIBOverlap> mpOverlap;
    std::unique_ptr<CDIBImage> mpFromImage;
    std::unique_ptr<CDIBImage> mpToImage;
    bool mSecondPending = false;
    SnrReadError mStartReadError = SnrReadError::None;
    uint32_t mSecondColor = 0;
    OverlapParam mSecond;
    bool mMusicPending = false;
    FlowBGMParam mMusic;
    int mWaitElapsed = 0;
    bool mSkipped = false;
    int mMusicState = 0;
    CSilentFlowMusic mSilentMusic;
    IFlowMusic* mpMusic = &mSilentMusic;
};
