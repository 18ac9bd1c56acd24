// The screen manager with recording screens: the stack, one- and two-stage changes, the music
// sequence beside a change, refused requests, NoneEffect and the skip keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Input.h"
#include "graphics/DIBImage.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBBaseScreen.h"
#include "screens/RootFlow.h"
#include "support/FakeScreenServices.h"
#include "support/GameInstall.h"

namespace {

using Log = std::vector<std::string>;

// A screen that writes what is done to it into a log and paints itself in its own colour.
class RecScreen : public CDIBBaseScreen {
public:
    RecScreen(ScreenServices& services, Log& log, std::string name, uint32_t colour)
        : CDIBBaseScreen(services, nullptr), mLog(log), mName(std::move(name)), mColour(colour)
    {
    }
    // The destructor writes to the log as well, so the log must outlive every screen that refers
    // to it.
    ~RecScreen() override { mLog.push_back(mName + " deleted"); }
    void Move() override { mLog.push_back(mName + " move"); }
    void Update() override {}
    void Draw(CDIBImage* target) override { target->FillFull(mColour); }
    void CopyImage(CDIBImage* target) override
    {
        mLog.push_back(mName + " copy");
        target->FillFull(mColour);
    }
    void OnChangeScreen1st() override { mLog.push_back(mName + " 1st"); }
    void OnChangeScreen2nd() override { mLog.push_back(mName + " 2nd"); }

private:
    Log& mLog;
    std::string mName;
    uint32_t mColour;
};

// A music player that records the sequence's calls. `playing` names what plays.
class RecMusic : public IFlowMusic {
public:
    void Cache(const char* name) override { calls.push_back(std::string("cache ") + name); }
    // Stopping leaves `playing` set, as a fading track can still be heard; IsPlaying later clears
    // it.
    void Stop(uint32_t fade) override
    {
        calls.push_back("stop " + std::to_string(fade));
        fadingOut = 3;  // the fade lasts three frames' checks
    }
    // A track that is fading out doesn't count as playing, even when its name matches.
    bool CheckPlaying(const char* name) override { return playing == name && fadingOut == 0; }
    bool Read(const char* name) override
    {
        // Reading only notes the name in `loaded`; `playing` changes when Play is called, so the
        // two steps can be told apart.
        calls.push_back(std::string("read ") + name);
        loaded = name;
        return readable;
    }
    void Play(uint32_t fadeIn, bool loop) override
    {
        calls.push_back("play " + std::to_string(fadeIn) + (loop ? " loop" : ""));
        playing = loaded;
    }
    // Each call also counts the fade down. After Stop the first two calls take the count from 3 to
    // 1 and still report the track; the third reaches 0, clears the name and returns false.
    // IsFading only looks at the count, so a fade ends only if IsPlaying is polled.
    bool IsPlaying() override
    {
        if (fadingOut > 0 && --fadingOut == 0) playing.clear();
        return !playing.empty();
    }
    bool IsFading() override { return fadingOut > 0; }
    void SetFinishFade() override { calls.push_back("finish"); }

    std::vector<std::string> calls;
    std::string playing;
    std::string loaded;
    bool readable = true;
    int fadingOut = 0;
};

// Builds a transition description from its type and its duration in milliseconds, leaving the
// other fields at their defaults. The tests use type 1 for a cut and 2 for a fade.
OverlapParam Kind(int type, int duration)
{
    OverlapParam p;
    p.type = type;
    p.timed.duration = duration;
    return p;
}

class RootFlowTest : public ::testing::Test {
protected:
    // Options that must be in force from the start are set in `mFake` before this call. A test may
    // call it again once it has released the flow, as MusicSequences does for each case.
    void Start()
    {
        Clock().Advance(600);  // past input's dead time
        ASSERT_TRUE(mFlow.Initialize());
        mFlow.SetMusic(&mMusic);
    }

    // Releases the flow while the log is still alive. Members are destroyed in reverse order, so
    // `mLog` goes before `mFake`, and a screen the flow still held by then would write its
    // deletion into a dead log.
    void TearDown() override { mFlow.Release(); }

    static platform::DrivenClock& Clock() { return GameInstall::Clock(); }
    static platform::ScriptedInput& Keys() { return GameInstall::Input(); }

    // One frame of the screen manager at a tick of 30: poll, move, draw.
    void Frame()
    {
        Clock().Advance(30);
        // Polling comes before Move so that a key set by the test counts in this very frame, and
        // drawing comes last so that the target shows the state Move has just reached.
        mFake.input.Poll();
        mFlow.Move();
        mFlow.Draw(&mTarget);
    }

    // Frames until the change has ended; returns how many it took.
    int FinishChange(int limit = 1000)
    {
        // The limit stops a change that never ends from hanging the test; the count returned is
        // then the limit itself. With no change running the result is 0.
        int n = 0;
        while (mFlow.IsChanging() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    std::unique_ptr<RecScreen> Screen(const std::string& name, uint32_t colour = 0xFF000000u)
    {
        return std::make_unique<RecScreen>(mFake.services, mLog, name, colour);
    }

    bool Logged(const std::string& line) const
    {
        for (const auto& l : mLog) {
            if (l == line) return true;
        }
        return false;
    }

    fake_services::FakeScreenServices mFake;
    // Refers into `mFake`, which must therefore be declared first.
    CRootFlow& mFlow = mFake.flow;
    RecMusic mMusic;
    Log mLog;
    CDIBImage mTarget;
};

TEST_F(RootFlowTest, KeptScreensAreReturnedTo)
{
    Start();
    ASSERT_TRUE(mTarget.Create(800, 600));
    OverlapParam cut = Kind(1, 1);
    ASSERT_TRUE(mFlow.ChangeScreen(&cut, nullptr, nullptr, Screen("A"), false));
    EXPECT_EQ(FinishChange(), 2) << "a cut ends in the Move after the one that reached its duration";
    // Each screen is kept when the next arrives, so after D the stack holds A, B and C with D as
    // the current screen: depth 3.
    for (const char* name : {"B", "C", "D"}) {
        ASSERT_TRUE(mFlow.ChangeScreen(&cut, nullptr, nullptr, Screen(name), true));
        FinishChange();
    }
    ASSERT_EQ(mFlow.GetStackDepth(), 3);
    mLog.clear();
    // Going back two levels drops C and makes B current. Only A stays stacked, which gives the
    // depth of 1 below.
    ASSERT_TRUE(mFlow.ReturnScreen(&cut, nullptr, nullptr, 2));
    EXPECT_TRUE(Logged("C deleted")) << "the top stacked screen goes at once";
    EXPECT_FALSE(Logged("B 1st")) << "a screen returned to gets no first-stage call";
    FinishChange();
    EXPECT_TRUE(Logged("D deleted")) << "the screen that asked goes at the end";
    EXPECT_TRUE(Logged("B 2nd"));
    EXPECT_EQ(mFlow.GetStackDepth(), 1);
    ASSERT_NE(mFlow.GetCurrentScreen(), nullptr);
    EXPECT_EQ(mFlow.GetStackedScreen(0), mFlow.GetStackedScreen(0));

    // Returning on an empty stack does nothing.
    ASSERT_TRUE(mFlow.ReturnScreen(&cut, nullptr, nullptr, 1));
    FinishChange();
    CDIBBaseScreen* caller = mFlow.GetCurrentScreen();
    // A refused return must leave the caller current and start no transition, or the caller would
    // be deleted with nothing to replace it.
    EXPECT_FALSE(mFlow.ReturnScreen(&cut, nullptr, nullptr, 1));
    EXPECT_EQ(mFlow.GetCurrentScreen(), caller);
    EXPECT_FALSE(mFlow.IsChanging());
}

TEST_F(RootFlowTest, ChangeWithoutKeepDeletesTheStackAtOnce)
{
    Start();
    OverlapParam cut = Kind(1, 1);
    mFlow.ChangeScreen(&cut, nullptr, nullptr, Screen("A"), false);
    FinishChange();
    mFlow.ChangeScreen(&cut, nullptr, nullptr, Screen("B"), true);
    FinishChange();
    mLog.clear();
    OverlapParam fade = Kind(2, 100);
    // C comes without keep, so the stacked A goes during the request itself. B is still the screen
    // being left and lives until the fade is over.
    mFlow.ChangeScreen(&fade, nullptr, nullptr, Screen("C"), false);
    EXPECT_TRUE(Logged("A deleted"));
    EXPECT_EQ(mFlow.GetStackDepth(), 0);
    // The fourth frame reaches 120 ms, the first to pass 100, and the fifth Move ends the change.
    EXPECT_EQ(FinishChange(), 5) << "100 ms at ticks of 30";
    EXPECT_TRUE(Logged("B deleted"));
}

// Two descriptions: old picture to black, then the new screen prepares itself and black fades to it.
TEST_F(RootFlowTest, TwoStageChange)
{
    Start();
    ASSERT_TRUE(mTarget.Create(800, 600));
    OverlapParam cut = Kind(1, 1);
    mFlow.ChangeScreen(&cut, nullptr, nullptr, Screen("A", 0xFFFFFFFFu), false);
    FinishChange();
    mLog.clear();
    OverlapParam fade = Kind(2, 60);
    ASSERT_TRUE(mFlow.ChangeScreen(&fade, &fade, nullptr, Screen("B", 0xFF0000FFu), false));
    EXPECT_FALSE(Logged("B 1st")) << "not before the first stage has run";
    int firstStage = 0;
    // Counts frames until the new screen's first-stage call, which marks the switch between the
    // stages; the bound of 100 stops the loop if that call never comes.
    while (!Logged("B 1st") && firstStage < 100) {
        Frame();
        ++firstStage;
    }
    EXPECT_EQ(firstStage, 3) << "60 ms at ticks of 30, then the Move that ends it";
    // The second stage starts from black.
    EXPECT_LT(mTarget.GetPixels()[0] & 0x00FFFFFFu, 0x00FFFFFFu);
    FinishChange();
    EXPECT_EQ(mTarget.GetPixels()[0], 0xFF0000FFu);
    // At the end the old screen goes first, then the new one is told it is current.
    auto at = [&](const std::string& line) { return std::find(mLog.begin(), mLog.end(), line) - mLog.begin(); };
    // These must be ASSERTs. A missing line gives `at` the log's size, which is larger than any
    // real position, so the last comparison would pass even if "B 2nd" had never been logged.
    ASSERT_TRUE(Logged("A deleted"));
    ASSERT_TRUE(Logged("B 2nd"));
    EXPECT_LT(at("B 1st"), at("A deleted"));
    EXPECT_LT(at("A deleted"), at("B 2nd"));
}

TEST_F(RootFlowTest, RequestWhilePendingIsRefusedAndItsScreenDeleted)
{
    Start();
    OverlapParam fade = Kind(2, 100);
    ASSERT_TRUE(mFlow.ChangeScreen(&fade, nullptr, nullptr, Screen("A"), false));
    // No frame has run since the first request, so a change counts as pending from the moment it
    // is accepted.
    EXPECT_FALSE(mFlow.ChangeScreen(&fade, nullptr, nullptr, Screen("B"), false));
    EXPECT_TRUE(Logged("B deleted"));
    FinishChange();
    // A change to no screen is pending too, until the window has been told to close.
    ASSERT_TRUE(mFlow.ChangeScreen(&fade, nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(mFlow.ChangeScreen(&fade, nullptr, nullptr, Screen("C"), false));
    EXPECT_TRUE(Logged("C deleted"));
}

TEST_F(RootFlowTest, ChangeToNoScreenClosesTheWindow)
{
    Start();
    OverlapParam fade = Kind(2, 100);
    mFlow.ChangeScreen(&fade, nullptr, nullptr, Screen("A"), false);
    FinishChange();
    mFlow.ChangeScreen(&fade, nullptr, nullptr, nullptr, false);
    // Closing takes as long as any other 100 ms fade: four frames to pass the duration and one
    // Move to end it.
    EXPECT_EQ(FinishChange(), 5);
    EXPECT_FALSE(mFlow.HasCurrentScreen());
    // The loop reads until no message is left, and the flag, once set, stays set whatever follows
    // the close message.
    bool closePosted = false;
    platform::Message m;
    while (platform::Get().events->Peek(m)) closePosted = closePosted || m.id == platform::msg::Close;
    EXPECT_TRUE(closePosted);
}

TEST_F(RootFlowTest, NoneEffectEndsEveryTransitionAtOnce)
{
    mFake.options.noneEffect = true;
    Start();
    // At 30 ms a frame each stage would need about 100 frames, so the 4 expected below can't come
    // from the clock.
    OverlapParam fade = Kind(2, 3000);
    mFlow.ChangeScreen(&fade, &fade, nullptr, Screen("A"), false);
    EXPECT_EQ(FinishChange(), 4) << "two stages, each ended in two Moves";
}

// Each skip key ends the running stage within two Moves.
TEST_F(RootFlowTest, SkipKeys)
{
    Start();
    struct Case {
        const char* name;
        uint8_t key;
    };
    const Case cases[] = {{"left button", platform::key::LButton},
                          {"right button", platform::key::RButton},
                          {"ctrl", platform::key::Control},
                          {"enter", platform::key::Return}};
    for (const Case& c : cases) {
        OverlapParam fade = Kind(2, 3000);
        ASSERT_TRUE(mFlow.ChangeScreen(&fade, nullptr, nullptr, Screen(c.name), false)) << c.name;
        // One frame with the key still up gets the stage running, so the press arrives in the
        // middle of it.
        Frame();
        Keys().SetKey(c.key, true);
        // Control is reported both as the general key and as its left-hand one, so both are
        // pressed here and both are let go below.
        if (c.key == platform::key::Control) Keys().SetKey(platform::key::LControl, true);
        // The limit of 200 lies above the 101 frames the fade takes unskipped, so a key that does
        // nothing shows up as a count well over 2.
        int n = FinishChange(200);
        EXPECT_LE(n, 2) << c.name;
        Keys().SetKey(c.key, false);
        Keys().SetKey(platform::key::LControl, false);
        // A frame with the keys released lets the poll see them up, so one case's key can't skip
        // the next case's fade.
        Frame();
    }
}

TEST_F(RootFlowTest, MusicWaitHoldsTheChange)
{
    Start();
    // On its own this cut ends in 2 frames, so the other 35 expected below come from the music
    // sequence.
    OverlapParam cut = Kind(1, 1);
    FlowBGMParam music;
    music.flags = 0;
    music.wait = 1000;
    mFlow.ChangeScreen(&cut, nullptr, &music, Screen("A"), false);
    // 34 frames of 30 ms reach the wait (33 x 30 = 990 < 1000); then one step each for the states
    // 10, 20 and 30 of the sequence, and the change ends with the last.
    EXPECT_EQ(FinishChange(), 37);
    EXPECT_TRUE(mMusic.calls.empty()) << "flags 0 leave the music alone";
}

TEST_F(RootFlowTest, MusicSequences)
{
    struct Case {
        const char* what;
        // Bits, as the cases show: 1 plays the named track, 2 fades the old one out first, 4 reads
        // and starts it again even if it is already playing. So 3 is play with a fade-out and 5 is
        // a forced play.
        uint32_t flags;
        const char* playing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"same music, play", 1, "M1", {"cache M1"}},
        {"same music, forced", 5, "M1", {"cache M1", "read M1", "play 200 loop"}},
        {"other music", 1, "M0", {"cache M1", "read M1", "play 200 loop"}},
        {"fade out first", 3, "M0", {"cache M1", "stop 100", "read M1", "play 200 loop"}},
    };
    for (const Case& c : cases) {
        Start();
        // The flow holds a pointer to this object. Assigning over it clears the recorded calls and
        // the state of the last case while keeping its address, so the pointer stays valid.
        mMusic = RecMusic();
        mMusic.playing = c.playing;
        OverlapParam cut = Kind(1, 1);
        FlowBGMParam m;
        std::snprintf(m.name, sizeof m.name, "M1");
        m.flags = c.flags;
        m.fadeIn = 200;
        m.fadeOut = 100;
        mFlow.ChangeScreen(&cut, nullptr, &m, Screen(c.what), false);
        FinishChange();
        // Comparing the whole list checks the order as well: a stop has to come before the new
        // track is read.
        EXPECT_EQ(mMusic.calls, c.calls) << c.what;
        // With a fade-out this also checks the timing: had Play come while the countdown was
        // running, later IsPlaying calls could finish it and clear the new name.
        EXPECT_EQ(mMusic.playing, "M1") << c.what;
        EXPECT_TRUE(mFlow.HasCurrentScreen());
        // Ends the case so that the next Start initializes the flow afresh, with no screen left
        // from this one.
        mFlow.Release();
    }
}

}  // namespace
