#pragma once
// The screen manager: owns the current screen and a stack of up to 256 suspended screens, and runs
// screen changes: one or two transitions between pictures of the old and the new screen, with an
// optional music change beside them. Each frame the main window calls Move and Draw. Main thread.
#include <cstdint>
#include <memory>

#include "graphics/Overlap.h"
#include "media/FlowMusic.h"

class CDIBBaseScreen;
class CDIBImage;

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

    CRootFlow();
    virtual ~CRootFlow();

    // Checks that the game's first scenario can be read and makes the transition and its two
    // pictures. False, after an error box, when one of them cannot be had.
    virtual bool Initialize();
    // Deletes every screen, the transition and its pictures.
    virtual void Release();

    // Changes to next (none: the game ends once the transition has run). keep pushes the current
    // screen to return to it later; otherwise it and every stacked screen are deleted. Takes
    // ownership of next even when it refuses: a request while a change is pending deletes next and
    // returns false.
    bool ChangeScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music,
                      CDIBBaseScreen* next, bool keep);
    // Returns to the screen count levels down the stack, deleting the ones above it and the current
    // one. False when a change is pending or the stack is empty.
    bool ReturnScreen(const OverlapParam* effect, const OverlapParam* second, const FlowBGMParam* music, int count);

    void Move();
    void Draw(CDIBImage* target);

    CDIBBaseScreen* GetCurrentScreen() const { return mpCurrent; }
    bool HasCurrentScreen() const { return mpCurrent != nullptr; }
    // A change (a transition, a second stage or a music step) is outstanding.
    bool IsChanging() const;
    int GetStackDepth() const { return mDepth; }
    CDIBBaseScreen* GetStackedScreen(int i) const { return i >= 0 && i < mDepth ? mpStack[i] : nullptr; }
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
    void Push(CDIBBaseScreen* screen);

    CDIBBaseScreen* mpCurrent = nullptr;
    CDIBBaseScreen* mpNext = nullptr;
    bool mNextPending = false;  // a change is under way (its next screen may be none)
    bool mKeep = false;
    CDIBBaseScreen* mpStack[kStackSize] = {};
    int mDepth = 0;
    CDIBOverlap* mpOverlap = nullptr;
    CDIBImage* mpFromImage = nullptr;
    CDIBImage* mpToImage = nullptr;
    bool mSecondPending = false;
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
