// The scenario screen: a load point's work block and the resume from it (the tail's text settings
// and timer restored, the cursor at the load point), damaged blocks refused with nothing changed,
// a resume from a damaged slot back to the title with its message, the end's music change, the
// selection screen's result and the choices inside the window, and the message window commands
// as tables of parameters against the window's state, with their bounds refused.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "interpreter/DIBSnrScreen.h"
#include "media/FlowMusic.h"
#include "platform/KeyCodes.h"
#include "platform/headless/scripted_input.h"
#include "scenario/DIBSnrVVram.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBMesWnd.h"
#include "screens/MesWndSetup.h"
#include "screens/MusicPlayer.h"
#include "screens/RootFlow.h"
#include "screens/ScreenSetups.h"
#include "support/MesWndFixture.h"

namespace {

using meswnd_fixture::Sj;

// A screen that stands for the title, the selection screen or the screen below a replay.
class StandInScreen : public CDIBBaseScreen {
public:
    StandInScreen(ScreenServices& services, std::vector<std::string>& log, std::string name)
        : CDIBBaseScreen(services, nullptr), mLog(log), mName(std::move(name))
    {
    }
    bool Initialize() override { return CDIBBaseScreen::Initialize(); }
    void Move() override { mLog.push_back(mName + " move"); }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

std::vector<std::string>* gLog = nullptr;
int32_t gSelectAnswer = 0;

std::unique_ptr<CDIBBaseScreen> MakeTitle(ScreenServices& services, CBaseGame*, const ScreenParam& param)
{
    const auto* start = std::get_if<TitleScreenParam>(&param);
    gLog->push_back("title " + std::to_string(start ? start->skipOpening : -1));
    auto screen = std::make_unique<StandInScreen>(services, *gLog, "title");
    if (!screen->Initialize()) return nullptr;
    return screen;
}

// The selection screen answers at once: it writes the answer into the result variable.
std::unique_ptr<CDIBBaseScreen> MakeSelection(ScreenServices& services, CBaseGame*, const ScreenParam& param)
{
    const auto* select = std::get_if<SelectScreenParam>(&param);
    if (!select) return nullptr;
    std::string line = "select var " + std::to_string(select->resultVar) + " bg '" + select->background + "' items";
    for (int i = 0; i < select->count; ++i) line += " " + std::to_string(select->itemIds[i]);
    gLog->push_back(line);
    services.game->valList[select->resultVar] = gSelectAnswer;
    auto screen = std::make_unique<StandInScreen>(services, *gLog, "select");
    if (!screen->Initialize()) return nullptr;
    return screen;
}

class RecMusic : public IFlowMusic {
public:
    void Cache(const char* name) override { calls.push_back(std::string("cache ") + name); }
    void Stop(uint32_t fade) override
    {
        calls.push_back("stop " + std::to_string(fade));
        playing.clear();
    }
    bool CheckPlaying(const char* name) override { return playing == name; }
    bool Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        loaded = name;
        return true;
    }
    void Play(uint32_t fadeIn, bool) override
    {
        calls.push_back("play " + std::to_string(fadeIn));
        playing = loaded;
    }
    bool IsPlaying() override { return !playing.empty(); }
    bool IsFading() override { return false; }
    void SetFinishFade() override {}
    std::vector<std::string> calls;
    std::string playing;
    std::string loaded;
};

// The screens' music player, as far as the end of a replay asks it.
class PlayingMusic : public IMusicPlayer {
public:
    bool Read(const char*) override { return true; }
    bool Play(uint32_t, bool) override { return true; }
    void Stop(uint32_t) override {}
    void SetMute(bool) override {}
    void SetVolume(int) override {}
    bool IsPlay() const override { return !playing.empty(); }
    int GetFadeMode() const override { return 0; }
    void SkipFade() override {}
    bool CheckPlaying(const char* name) const override { return playing == name; }
    void SetVoicePlaying(bool on) override { calls.push_back(on ? "voice on" : "voice off"); }
    std::string playing;
    std::vector<std::string> calls;
};

class SnrScreenTest : public meswnd_fixture::MesWndTest {
protected:
    void SetUp() override
    {
        MesWndTest::SetUp();
        gLog = &mLog;
        gSelectAnswer = 0;
        mFake.game.SetSaveFolder(mFake.install.engine());
        mFake.game.SetSaveWorkCheck(
            [this](const uint8_t* work, uint32_t size) { return CDIBSnrScreen::CheckWork(mServices, work, size); });
        mServices.music = &mMusic;
        mFake.factory.Register(ScreenKind::Scenario, CDIBSnrScreen::Make);
        mFake.factory.Register(ScreenKind::Title, MakeTitle);
        mFake.factory.Register(ScreenKind::Selection, MakeSelection);
        mFake.flow.SetMusic(&mFlowMusic);
        ASSERT_TRUE(mFake.flow.Initialize());
        // The choices' own parts sheet and hit map: three buttons of 60 x 30 at (100, 100 + 50 i).
        std::vector<SprtInfo> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(SprtInfo{static_cast<int16_t>(i * 60), 0, 60, 30, 0, 0});
        PutSheet("SEL_P", 300, 30, cells, [](int x, int) { return 0xFF800000u | static_cast<uint32_t>(x); });
        PutHitMap("SEL_C", [](int x, int y) -> uint8_t {
            for (int i = 0; i < 3; ++i) {
                if (x >= 100 && x < 160 && y >= 100 + 50 * i && y < 130 + 50 * i) return static_cast<uint8_t>(i);
            }
            return 255;
        });
        std::rename((mInstall.native() + "/DATA/SEL_C.DAT").c_str(), (mInstall.native() + "/DATA/SEL_C.BMP").c_str());
    }
    void TearDown() override
    {
        mScreen.reset();
        mFake.flow.Release();
        gLog = nullptr;
        MesWndTest::TearDown();
    }

    std::unique_ptr<CDIBSnrScreen> Make(const std::string& text, const char* bgm = "")
    {
        mFake.install.WriteScenario("T", text);
        SnrScreenParam start;
        std::strcpy(start.file, "T");
        std::strcpy(start.bgm, bgm);
        auto screen = std::make_unique<CDIBSnrScreen>(mServices, nullptr);
        EXPECT_TRUE(screen->Initialize(&start));
        return screen;
    }
    void Start(const std::string& text, const char* bgm = "") { mScreen = Make(text, bgm); }

    // One frame of the screen with these keys held.
    void Frame(CDIBSnrScreen& screen, const meswnd_fixture::Keys& keys = {})
    {
        namespace key = platform::key;
        platform::ScriptedInput& in = GameInstall::Input();
        in.SetKey(key::Return, keys.enter);
        in.SetKey(key::LButton, keys.lbutton);
        in.SetKey(key::Control, keys.ctrl);
        in.SetPointer(keys.x, keys.y);
        GameInstall::Clock().Advance(30);
        mFake.input.Poll();
        mFake.backBuffer.NextFrame(30);
        screen.Move();
        mFake.backBuffer.BuildRgnData();
        screen.Draw(mFake.backBuffer.GetImage());
        mFake.backBuffer.Present();
    }
    void Frame(const meswnd_fixture::Keys& keys = {}) { Frame(*mScreen, keys); }
    void Frames(int n, const meswnd_fixture::Keys& keys = {})
    {
        for (int i = 0; i < n; ++i) Frame(keys);
    }
    // Frames (Ctrl held, so that messages pass) until variable index holds value.
    bool RunUntil(int32_t index, int32_t value, int limit = 300)
    {
        meswnd_fixture::Keys ctrl;
        ctrl.ctrl = true;
        for (int i = 0; i < limit; ++i) {
            if (mFake.game.valList[index] == value) return true;
            Frame(ctrl);
        }
        return mFake.game.valList[index] == value;
    }
    std::vector<uint8_t> Work() const
    {
        return std::vector<uint8_t>(mFake.game.mpSaveWork.get(), mFake.game.mpSaveWork.get() + mFake.game.saveWorkSize);
    }

    std::vector<std::string> mLog;
    RecMusic mFlowMusic;
    PlayingMusic mMusic;
    std::unique_ptr<CDIBSnrScreen> mScreen;
};

// A scenario with text settings and a timer before its load point; variable 10 counts where it
// goes after it.
const char kLoadPointScenario[] =
    "    MESFTSIZE 20\n"
    "    MESFTCOLOR 1, 255, 0, 0\n"
    "    MESFTCOLOR 0, 0x112, 0x34, 0x56\n"
    "    MESTXKINSOKU 1\n"
    "    MESTXDOWN 0\n"
    "    MESFTBLOD 5\n"
    "    MESFTSHADOW 1\n"
    "    ATIMES 5000\n"
    "    MOV 11, 1\n"
    "    LPT @resume\n"
    "    MOV 12, 1\n"
    "@skipped:\n"
    "    MOV 10, 99\n"
    "@resume:\n"
    "    MOV 10, 7\n"
    "    ATIMES -1\n"
    "    AWAIT 0, 1995, 1996, 1997, 1998, 1999\n";

// The tail of a block, field by field, as the layout of the save record gives it.
struct TailBytes {
    int32_t loadPoint;
    uint32_t target;
    uint32_t elapsed;
    uint8_t kinsoku, down;
    int32_t area[4];
    int32_t lineSpace, pitch, face, size;
    uint32_t colour, shadow;
    uint8_t bold, shadowOn;
};

TailBytes ReadTailBytes(const std::vector<uint8_t>& work)
{
    const uint8_t* p = work.data() + work.size() - 56;
    TailBytes t{};
    t.loadPoint = GetI32(p);
    t.target = GetU32(p + 4);
    t.elapsed = GetU32(p + 8);
    t.kinsoku = p[12];
    t.down = p[13];
    for (int i = 0; i < 4; ++i) t.area[i] = GetI32(p + 14 + 4 * i);
    t.lineSpace = GetI32(p + 30);
    t.pitch = GetI32(p + 34);
    t.face = GetI32(p + 38);
    t.size = GetI32(p + 42);
    t.colour = GetU32(p + 46);
    t.shadow = GetU32(p + 50);
    t.bold = p[54];
    t.shadowOn = p[55];
    return t;
}

TEST_F(SnrScreenTest, LoadPointWritesTheWorkBlockAndTheGameResumesThere)
{
    Start(kLoadPointScenario);
    ASSERT_TRUE(RunUntil(12, 1));
    const std::vector<uint8_t> work = Work();
    // The compositor's record, the reader's record, then the 56-byte tail.
    ASSERT_GT(work.size(), mScreen->GetVVram()->SaveSize() + 56);
    const TailBytes t = ReadTailBytes(work);
    const MesWndSetup& setup = mFake.setups.mesWnd;
    EXPECT_EQ(t.loadPoint, 1);  // @resume is the second load point
    EXPECT_EQ(t.target, 5000u);
    EXPECT_EQ(t.kinsoku, 1);
    EXPECT_EQ(t.down, 0);
    EXPECT_EQ(t.area[0], setup.area[0]);
    EXPECT_EQ(t.area[3], setup.area[3]);
    EXPECT_EQ(t.size, 20);
    EXPECT_EQ(t.shadow, 0xFFFF0000u);
    EXPECT_EQ(t.colour, 0xFF123456u);
    EXPECT_EQ(t.bold, 1);
    EXPECT_EQ(t.shadowOn, 1);
    // CONFIG.SAV is written at the load point.
    EXPECT_TRUE(std::ifstream(mFake.install.native() + "/SAVE/CONFIG.SAV").good());

    // A fresh screen resumes from the block: the settings and the timer of that moment, and the
    // commands from the load point on (variable 10 never passes through 99).
    ASSERT_TRUE(mFake.game.SaveGame(3));
    mScreen.reset();
    mFake.game.valList[11] = 0;
    SnrScreenParam resume;
    resume.loadFlag = 1;
    resume.slot = 3;
    mScreen = std::make_unique<CDIBSnrScreen>(mServices, nullptr);
    ASSERT_TRUE(mScreen->Initialize(&resume));
    EXPECT_EQ(mScreen->GetLoadSlot(), 3);
    mScreen->OnChangeScreen1st();
    ASSERT_FALSE(mScreen->IsLoadFailed());
    EXPECT_EQ(mFake.game.valList[11], 1) << "the slot's variables";
    const CMesTextBuffer& text = mScreen->GetMesWnd()->GetTextBuffer();
    EXPECT_EQ(text.size, 20);
    EXPECT_EQ(text.shadowColour, 0xFFFF0000u);
    EXPECT_EQ(text.colour, 0xFF123456u);
    EXPECT_EQ(text.kinsoku, 1);
    EXPECT_EQ(text.bold, 1);
    EXPECT_EQ(mScreen->GetTimerTarget(), 5000u);
    mFake.game.valList[10] = 0;
    Frame();
    EXPECT_EQ(mFake.game.valList[10], 7);
    EXPECT_TRUE(TakeBoxes().empty());
}

// Damaged blocks, each refused by the check and by Load with the screen as it was.
TEST_F(SnrScreenTest, DamagedWorkBlocksAreRefusedWithNothingChanged)
{
    Start(kLoadPointScenario);
    ASSERT_TRUE(RunUntil(12, 1));
    const std::vector<uint8_t> good = Work();
    const size_t tail = good.size() - 56;
    const size_t vvram = mScreen->GetVVram()->SaveSize();
    struct Case {
        const char* name;
        std::vector<uint8_t> (*mutate)(std::vector<uint8_t>, size_t tail, size_t vvram);
    };
    const Case cases[] = {
        {"cut by one byte",
         [](std::vector<uint8_t> w, size_t, size_t) {
             w.pop_back();
             return w;
         }},
        {"one byte too many",
         [](std::vector<uint8_t> w, size_t, size_t) {
             w.push_back(0);
             return w;
         }},
        {"empty", [](std::vector<uint8_t>, size_t, size_t) { return std::vector<uint8_t>{}; }},
        {"load point outside its table",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             PutU32(&w[t], 9);
             return w;
         }},
        {"negative load point",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             PutU32(&w[t], 0xFFFFFFFF);
             return w;
         }},
        {"kinsoku 2",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             w[t + 12] = 2;
             return w;
         }},
        {"bold 255",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             w[t + 54] = 255;
             return w;
         }},
        {"area left of the text image",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             PutU32(&w[t + 14], 0xFFFFFF00);
             return w;
         }},
        {"area below the text image",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             PutU32(&w[t + 26], 100000);
             return w;
         }},
        {"font size 0",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             PutU32(&w[t + 42], 0);
             return w;
         }},
        {"font size 100000",
         [](std::vector<uint8_t> w, size_t t, size_t) {
             PutU32(&w[t + 42], 100000);
             return w;
         }},
        {"front page 2",
         [](std::vector<uint8_t> w, size_t, size_t) {
             PutU32(&w[0], 2);
             return w;
         }},
        {"scenario name leaving the source",
         [](std::vector<uint8_t> w, size_t, size_t v) {
             std::memcpy(&w[v], "../T\0", 5);
             return w;
         }},
        {"scenario that is not there",
         [](std::vector<uint8_t> w, size_t, size_t v) {
             std::memcpy(&w[v], "NOSUCH\0", 7);
             return w;
         }},
    };
    CMesTextBuffer& text = mScreen->GetMesWnd()->GetTextBuffer();
    for (const Case& c : cases) {
        const std::vector<uint8_t> bad = c.mutate(good, tail, vvram);
        text.size = 33;
        const uint32_t pos = mScreen->GetBuffer()->GetPos();
        EXPECT_FALSE(CDIBSnrScreen::CheckWork(mServices, bad.data(), bad.size())) << c.name;
        EXPECT_FALSE(mScreen->Load(bad.data(), bad.size())) << c.name;
        EXPECT_EQ(text.size, 33) << c.name;
        EXPECT_EQ(mScreen->GetBuffer()->GetPos(), pos) << c.name;
        EXPECT_TRUE(mScreen->GetBuffer()->HasFile()) << c.name;
    }
    EXPECT_TRUE(CDIBSnrScreen::CheckWork(mServices, good.data(), good.size()));
    EXPECT_TRUE(mScreen->Load(good.data(), good.size()));
    EXPECT_EQ(text.size, 20);
}

// A slot whose block is damaged: the slot does not load, the game state is as it was, the screen
// shows the load failure once and goes to the title straight to its menu.
TEST_F(SnrScreenTest, ResumingADamagedSlotShowsTheFailureAndGoesToTheTitle)
{
    Start(kLoadPointScenario);
    ASSERT_TRUE(RunUntil(12, 1));
    mFake.game.mpSaveWork[mFake.game.saveWorkSize - 56 + 12] = 7;  // kinsoku 7
    ASSERT_TRUE(mFake.game.SaveGame(4));
    char caption[CSaveData::kNameSize];
    EXPECT_FALSE(mFake.game.GetSubTitle(4, caption, nullptr, nullptr)) << "the slot does not look loadable";
    mScreen.reset();
    mFake.game.valList[1500] = 55;

    SnrScreenParam resume;
    resume.loadFlag = 1;
    resume.slot = 4;
    mScreen = std::make_unique<CDIBSnrScreen>(mServices, nullptr);
    ASSERT_TRUE(mScreen->Initialize(&resume));
    mScreen->OnChangeScreen1st();
    EXPECT_TRUE(mScreen->IsLoadFailed());
    EXPECT_EQ(mFake.game.valList[1500], 55) << "the game state is as it was";
    Frame();
    Frame();
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Sj("セーブデータの読み込みに失敗しました。"));
    ASSERT_FALSE(mLog.empty());
    EXPECT_EQ(mLog[0], "title 1");
    EXPECT_TRUE(mFake.flow.IsChanging());
}

// END: outside a replay the title with the start block's music; after a replay back to the
// screen below, with the music change the start block's music calls for.
TEST_F(SnrScreenTest, EndChangesTheMusicAsTheStartBlockAsks)
{
    struct Case {
        const char* name;
        bool replay;
        const char* bgm;
        const char* playing;
        std::vector<std::string> music;  // what the screen change asks of the music player
    };
    const Case cases[] = {
        {"not a replay", false, "M05", "", {"cache M05", "stop 1000", "read M05", "play 1000"}},
        {"replay without music: fade out", true, "", "M02", {"stop 1000"}},
        {"replay with other music: play it", true, "M05", "M02", {"cache M05", "stop 1000", "read M05", "play 1000"}},
        {"replay with its music playing: no change", true, "M05", "M05", {}},
    };
    for (const Case& c : cases) {
        mLog.clear();
        mFlowMusic.calls.clear();
        mFake.game.sceneReplay = c.replay ? 1 : 0;
        mMusic.playing = c.playing;
        mFlowMusic.playing = c.playing;
        // The screen below a replay, then the scenario screen over it.
        auto below = std::make_unique<StandInScreen>(mServices, mLog, "below");
        ASSERT_TRUE(below->Initialize());
        ASSERT_TRUE(mFake.flow.ChangeScreen(nullptr, nullptr, nullptr, std::move(below), false));
        for (int i = 0; i < 5 && mFake.flow.IsChanging(); ++i) mFake.flow.Move();
        ASSERT_TRUE(mFake.flow.ChangeScreen(nullptr, nullptr, nullptr, Make("END\n", c.bgm), true));
        for (int i = 0; i < 5 && mFake.flow.IsChanging(); ++i) mFake.flow.Move();
        mLog.clear();
        mFlowMusic.calls.clear();
        for (int i = 0; i < 200; ++i) {
            GameInstall::Clock().Advance(30);
            mFake.input.Poll();
            mFake.flow.Move();
        }
        EXPECT_EQ(mFlowMusic.calls, c.music) << c.name;
        const bool titleMade = !mLog.empty() && mLog[0] == "title 1";
        EXPECT_EQ(titleMade, !c.replay) << c.name;
        EXPECT_EQ(mFake.flow.GetStackDepth(), 0) << c.name;
        mFake.flow.Release();
        ASSERT_TRUE(mFake.flow.Initialize());
    }
    mFake.game.sceneReplay = 0;
}

// SELECT hands its items to the selection screen, which writes the answer before the next
// command; SELITEM fills the records it names; a name too long for its field is refused.
TEST_F(SnrScreenTest, SelectWritesTheResultThroughTheSelectionScreen)
{
    gSelectAnswer = 1;
    Start(
        "SELITEM 7, \"PARTS\", 1, 2, 3, 4, 5, \"HIT\", 3, 10, 20, 1, 0, 1, 2, 3, 4\n"
        "SELECT 30, \"\", 2, 7, 9\n"
        "MOV 31, ($30 + 100)\n"
        "ATIMES -1\n"
        "AWAIT 0, 1995, 1996, 1997, 1998, 1999\n");
    mFake.game.valList[30] = -5;
    Frame();
    ASSERT_FALSE(mLog.empty());
    EXPECT_EQ(mLog[0], "select var 30 bg '' items 7 9");
    const SelItemInfo& item = mFake.game.selItem[7];
    EXPECT_STREQ(item.parts, "PARTS");
    EXPECT_STREQ(item.hitMap, "HIT");
    EXPECT_EQ(item.cells[4], 5);
    EXPECT_EQ(item.hitNo, 3);
    EXPECT_EQ(item.x, 10);
    EXPECT_EQ(item.y, 20);
    EXPECT_EQ(item.enable, 1);
    EXPECT_EQ(item.jump[4], 4);
    // The selection screen answered; the next command sees the choice.
    Frame();
    EXPECT_EQ(mFake.game.valList[31], 101);

    const std::string longName(64, 'A');
    Start("SELITEM 8, \"" + longName +
          "\", 1, 2, 3, 4, 5, \"HIT\", 3, 10, 20, 1, 0, 1, 2, 3, 4\nMOV 32, 1\n"
          "ATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n");
    Frame();
    EXPECT_EQ(mFake.game.selItem[8].parts[0], '\0') << "the record is left as it was";
    EXPECT_EQ(mFake.game.valList[32], 1) << "the scenario goes on";
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(longName), std::string::npos);
}

// ---- The message window commands ----

struct CommandCase {
    const char* name;
    std::string script;  // run after the window is open
    int frames;
    // What is checked after the frames.
    void (*check)(CDIBSnrScreen& screen, CSaveData& game);
    const char* box;  // the error box shown, UTF-8; "" for none
};

// The window opened by MWO; then the script, then a stop.
std::string Opened(const std::string& script)
{
    return "MWO\n" + script + "MOV 1990, 1\nATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n";
}

TEST_F(SnrScreenTest, MessageCommandsSetTheWindowAndTheTextSettings)
{
    const CommandCase cases[] = {
        {"MESFTSIZE", Opened("MESFTSIZE 31\n"), 20,
         [](CDIBSnrScreen& s, CSaveData&) { EXPECT_EQ(s.GetMesWnd()->GetTextBuffer().size, 31); }, ""},
        {"MESFTCOLOR 1, 255, 0, 0", Opened("MESFTCOLOR 1, 255, 0, 0\n"), 20,
         [](CDIBSnrScreen& s, CSaveData&) { EXPECT_EQ(s.GetMesWnd()->GetTextBuffer().shadowColour, 0xFFFF0000u); }, ""},
        {"MESFTCOLOR index by its low 8 bits, channels too", Opened("MESFTCOLOR 256, 0x1FF, 0x180, 0x101\n"), 20,
         [](CDIBSnrScreen& s, CSaveData&) { EXPECT_EQ(s.GetMesWnd()->GetTextBuffer().colour, 0xFFFF8001u); }, ""},
        {"MESFTBLOD, MESFTSHADOW, MESTXKINSOKU, MESTXDOWN",
         Opened("MESFTBLOD 9\nMESFTSHADOW 1\nMESTXKINSOKU 0\nMESTXDOWN -1\n"), 20,
         [](CDIBSnrScreen& s, CSaveData&) {
             const CMesTextBuffer& t = s.GetMesWnd()->GetTextBuffer();
             EXPECT_EQ(t.bold, 1);
             EXPECT_EQ(t.shadow, 1);
             EXPECT_EQ(t.kinsoku, 0);
             EXPECT_EQ(t.down, 1);
         },
         ""},
        {"SETMESSKIP on, then off", Opened("SETMESSKIP 1\nMOV 50, 1\nSETMESSKIP 0\n"), 20,
         [](CDIBSnrScreen& s, CSaveData& g) {
             EXPECT_FALSE(s.GetMesWnd()->IsMesSkip());
             EXPECT_EQ(g.valList[50], 1);
         },
         ""},
        {"MESNAME accepted", Opened("MESNAME 1\n"), 20, [](CDIBSnrScreen&, CSaveData&) {}, ""},
        {"MESNAME rejected: the box and the script goes on", Opened("MESNAME 3\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 1); }, "【MESNAME】不正な名札Ｎｏです。"},
        {"MESFTSIZE 0 is invalid", Opened("MESFTSIZE 0\n"), 20,
         [](CDIBSnrScreen& s, CSaveData& g) {
             EXPECT_NE(s.GetMesWnd()->GetTextBuffer().size, 0);
             EXPECT_EQ(g.valList[1990], 0);
         },
         "MESFTSIZE"},
        {"SELMAKE index 10 is invalid", Opened("SELMAKE 10, 1, 0, 0, 1, 2, 3, 4, 5\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "SELMAKE"},
        {"SELRUN count 11 is invalid", Opened("SELRUN 40, 11, \"GAME_P\", \"GAME_C\"\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "SELRUN"},
        {"SELRUN variable 2000 is invalid", Opened("SELRUN 2000, 1, \"GAME_P\", \"GAME_C\"\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "SELRUN"},
        {"MSG with a string number", Opened("MSG \"1\", 0, \"\", \"x\"\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "MSG"},
        {"MSG with three parameters", Opened("MSG 1, 0, \"\"\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "MSG"},
        {"MESRUN on a closed window is fatal", "MESRUN 1, \"x\"\nMOV 1990, 1\n", 20,
         [](CDIBSnrScreen& s, CSaveData& g) {
             EXPECT_EQ(g.valList[1990], 0);
             EXPECT_TRUE(s.IsHalted());
         },
         "【MESRUN】メッセージウィンドウが開いている時のみ有効です。"},
        {"SELRUN on a closed window is fatal", "SELRUN 40, 1, \"GAME_P\", \"GAME_C\"\nMOV 1990, 1\n", 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); },
         "【SELRUN】メッセージウィンドウが開いている時のみ有効です。"},
        {"SELECT with three parameters", Opened("SELECT 30, \"\", 1\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "SELECT"},
        {"SELECT whose count is more than its items", Opened("SELECT 30, \"\", 3, 1, 2\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "SELECT"},
        {"SELECT with a text item", Opened("SELECT 30, \"\", 1, \"1\"\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 0); }, "SELECT"},
        {"MESVPLAY voice too long for its field", Opened("MESVPLAY 1, \"" + std::string(256, 'V') + "\"\n"), 20,
         [](CDIBSnrScreen&, CSaveData& g) { EXPECT_EQ(g.valList[1990], 1); }, "VVVV"},
    };
    for (const CommandCase& c : cases) {
        mFake.game.valList[1990] = 0;
        mFake.game.valList[50] = 0;
        Start(c.script);
        Frames(c.frames);
        c.check(*mScreen, mFake.game);
        const std::vector<std::string> boxes = TakeBoxes();
        if (c.box[0] == '\0') {
            EXPECT_TRUE(boxes.empty()) << c.name << ": " << (boxes.empty() ? "" : boxes[0]);
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_NE(boxes[0].find(Sj(c.box)), std::string::npos)
                << c.name << ": " << platform::SjisToUtf8Lossy(boxes[0]);
        }
    }
}

// MWO on an open window and MWC on a closed one take no frame; opening takes the slide's frames.
TEST_F(SnrScreenTest, OpenAndCloseWaitForTheSlideOnly)
{
    Start(
        "MWC\nMOV 1, 1\nMWO\nMOV 2, 1\nMWO\nMOV 3, 1\nMWC\nMOV 4, 1\nATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, "
        "1999\n");
    CDIBMesWnd& wnd = *mScreen->GetMesWnd();
    Frame();
    EXPECT_EQ(mFake.game.valList[1], 1) << "MWC on a closed window";
    EXPECT_TRUE(wnd.IsMoveOpenClose());
    EXPECT_EQ(mFake.game.valList[2], 0);
    int frames = 1;
    while (mFake.game.valList[2] == 0 && frames < 200) {
        EXPECT_EQ(mFake.game.valList[2], 0);
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 2) << "the opening slide takes frames";
    EXPECT_EQ(mFake.game.valList[3], 1) << "MWO on an open window runs on in the same frame";
    // MWC has begun to close the window and waits for its slide.
    EXPECT_EQ(mFake.game.valList[4], 0);
    EXPECT_FALSE(wnd.IsOpen());
    EXPECT_TRUE(wnd.IsMoveOpenClose());
    for (int i = 0; i < 200 && mFake.game.valList[4] == 0; ++i) Frame();
    EXPECT_EQ(mFake.game.valList[4], 1);
    EXPECT_FALSE(wnd.IsMoveOpenClose());
}

// MSG shows the message with its name plate and holds the cursor while the window is busy; the
// click wait at its end holds it until the reader clicks.
TEST_F(SnrScreenTest, MessageHoldsTheCursorUntilTheReaderClicks)
{
    Start(Opened("MSG 5, 1, \"\", \"" + std::string("あいう") + "\"\nMOV 60, 1\n"));
    for (int i = 0; i < 100 && !mScreen->GetMesWnd()->IsWaitIcon(); ++i) Frame();
    ASSERT_TRUE(mScreen->GetMesWnd()->IsWaitIcon());
    EXPECT_EQ(mScreen->GetMesWnd()->GetCurrentName(), 1);
    Frames(5);
    EXPECT_EQ(mFake.game.valList[60], 0);
    EXPECT_FALSE(mFake.game.CheckKidokuFlag(5)) << "marked read only at the message's end";
    meswnd_fixture::Keys enter;
    enter.enter = true;
    Frame(enter);
    Frame();
    Frame();
    EXPECT_EQ(mFake.game.valList[60], 1);
    EXPECT_TRUE(mFake.game.CheckKidokuFlag(5));
    EXPECT_FALSE(mFake.cursor.chosen.empty());
}

// MESVPLAY: the voice of an unread message plays even in skip mode when only read text is skipped;
// a message already read is skipped silently; an empty name clears the voice-playing flag.
TEST_F(SnrScreenTest, VoicePlayFollowsTheSkipRules)
{
    struct Case {
        const char* name;
        bool skip;
        bool read;
        const char* voice;
        std::vector<std::string> calls;
        std::vector<std::string> music;
    };
    const Case cases[] = {
        {"not skipping", false, false, "V01", {"read V01", "play 0"}, {"voice on"}},
        {"skipping, unread", true, false, "V01", {"read V01", "play 0"}, {"voice on"}},
        {"skipping, read", true, true, "V01", {}, {}},
        {"empty voice", false, false, "", {}, {"voice off"}},
    };
    for (const Case& c : cases) {
        mVoice.calls.clear();
        mMusic.calls.clear();
        mFake.game.ConfigData.skipReadOnly = 1;
        Start(std::string(c.skip ? "SETMESSKIP 1\nMESTXAREA\n" : "") + "MESVPLAY 8, \"" + c.voice +
              "\"\nATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n");
        if (c.read) mFake.game.SetKidokuFlag(8);
        mMusic.calls.clear();  // the screen it replaced released its voice flag
        Frames(3);
        EXPECT_EQ(mVoice.calls, c.calls) << c.name;
        EXPECT_EQ(mMusic.calls, c.music) << c.name;
        EXPECT_EQ(mFake.game.CheckKidokuFlag(8), c.read) << c.name << ": not marked here";
        mFake.game.kidokuBuff[0] = KidokuBuff{};
    }
}

// SELRUN: the choices defined by SELMAKE appear in the window; clicking one writes its index.
TEST_F(SnrScreenTest, ChoiceInTheWindowWritesTheChosenIndex)
{
    Start(
        Opened("SELMAKE 0, 1, 100, 100, 0, 1, 2, 3, 4\nSELMAKE 1, 1, 100, 150, 0, 1, 2, 3, 4\n"
               "SELRUN 40, 2, \"SEL_P\", \"SEL_C.BMP\"\n"));
    mFake.game.valList[40] = -9;
    for (int i = 0; i < 60 && !mScreen->GetMesWnd()->IsBusy(); ++i) Frame();
    ASSERT_TRUE(mScreen->GetMesWnd()->IsBusy());
    ASSERT_NE(mScreen->GetMesWnd()->GetCtrl(CDIBMesWnd::kChoiceFirstId + 1), nullptr);
    EXPECT_EQ(mScreen->GetMesWnd()->GetCtrl(CDIBMesWnd::kChoiceFirstId + 2), nullptr);
    Frames(20);  // the fly-in
    EXPECT_EQ(mFake.game.valList[40], -9);
    meswnd_fixture::Keys at;
    at.x = 110;
    at.y = 160;
    meswnd_fixture::Keys press = at;
    press.lbutton = true;
    Frame(at);
    Frame(press);
    Frames(4, at);
    EXPECT_EQ(mFake.game.valList[40], 1);
    EXPECT_EQ(mFake.game.valList[1990], 1);
    EXPECT_EQ(mScreen->GetMesWnd()->GetCtrl(CDIBMesWnd::kChoiceFirstId), nullptr);
}

}  // namespace

namespace {

std::unique_ptr<CDIBBaseScreen> MakeMovie(ScreenServices& services, CBaseGame*, const ScreenParam& param)
{
    const auto* movie = std::get_if<MovieScreenParam>(&param);
    if (!movie) return nullptr;
    gLog->push_back(std::string("movie ") + movie->file + " " + std::to_string(movie->skippable) + " " +
                    movie->nextMusic);
    auto screen = std::make_unique<StandInScreen>(services, *gLog, "movie");
    if (!screen->Initialize()) return nullptr;
    return screen;
}

// MOVIE hands over to the movie screen, keeping the scenario screen below it; when the movie
// screen hands back, the command after MOVIE runs in that same frame.
TEST_F(SnrScreenTest, MovieReturnsToTheNextCommandInTheFrameItHandsBack)
{
    mFake.factory.Register(ScreenKind::Movie, MakeMovie);
    Start("MOVIE \"OP.MPG\", \"M03\", 5\nMOV 70, 1\nATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n");
    CDIBSnrScreen* screen = mScreen.get();
    ASSERT_TRUE(mFake.flow.ChangeScreen(nullptr, nullptr, nullptr, std::move(mScreen), false));
    for (int i = 0; i < 5 && mFake.flow.IsChanging(); ++i) mFake.flow.Move();
    for (int i = 0; i < 100 && (mLog.empty() || mLog.back() != "movie move"); ++i) {
        GameInstall::Clock().Advance(30);
        mFake.flow.Move();
    }
    ASSERT_FALSE(mLog.empty());
    EXPECT_EQ(mLog[0], "movie OP.MPG 1 M03");
    EXPECT_EQ(mFake.flow.GetStackDepth(), 1) << "the scenario screen is kept below the movie";
    EXPECT_EQ(mFake.game.valList[70], 0);
    ASSERT_TRUE(mFake.flow.ReturnScreen(nullptr, nullptr, nullptr, 1));
    for (int i = 0; i < 100 && mFake.flow.GetCurrentScreen() != screen; ++i) mFake.flow.Move();
    ASSERT_EQ(mFake.flow.GetCurrentScreen(), screen);
    for (int i = 0; i < 100 && mFake.game.valList[70] == 0; ++i) mFake.flow.Move();
    EXPECT_EQ(mFake.game.valList[70], 1);
    EXPECT_TRUE(TakeBoxes().empty());
    mFake.flow.Release();
}

// MESRUN appends its texts and control codes in order and waits for the message; every call asks
// the main window to forget the time spent.
TEST_F(SnrScreenTest, MesRunShowsItsItemsAndForgetsTheTimeSpent)
{
    Start(Opened("MESRUN 9, 0, \"かきく\", 3, \"けこ\", 3\nMOV 80, 1\n"));
    const int before = mFake.clock.resets;
    for (int i = 0; i < 100 && !mScreen->GetMesWnd()->IsWaitIcon(); ++i) Frame();
    ASSERT_TRUE(mScreen->GetMesWnd()->IsWaitIcon());
    EXPECT_EQ(mScreen->GetMesWnd()->GetTypedCount(), 3);
    EXPECT_GT(mFake.clock.resets, before + 2);
    meswnd_fixture::Keys enter;
    enter.enter = true;
    Frame(enter);
    for (int i = 0; i < 100 && !mScreen->GetMesWnd()->IsWaitIcon(); ++i) Frame();
    EXPECT_EQ(mFake.game.valList[80], 0) << "the second click wait holds it";
    Frame(enter);
    Frames(3);
    EXPECT_EQ(mFake.game.valList[80], 1);
    EXPECT_TRUE(mFake.game.CheckKidokuFlag(9));
}

// A choice whose buttons cannot be made (a cell the sheet lacks): the read error, no button left,
// the variable as it was, and the scenario goes on.
TEST_F(SnrScreenTest, AChoiceThatCannotBeMadeLeavesNoButton)
{
    Start(
        Opened("SELMAKE 0, 1, 100, 100, 0, 1, 2, 3, 4\nSELMAKE 1, 1, 100, 150, 0, 1, 2, 3, 9\n"
               "SELRUN 40, 2, \"SEL_P\", \"SEL_C.BMP\"\n"));
    mFake.game.valList[40] = -9;
    for (int i = 0; i < 60 && mFake.game.valList[1990] == 0; ++i) Frame();
    EXPECT_EQ(mFake.game.valList[1990], 1);
    EXPECT_EQ(mFake.game.valList[40], -9);
    for (int id = CDIBMesWnd::kChoiceFirstId; id < CDIBMesWnd::kChoiceFirstId + 10; ++id) {
        EXPECT_EQ(mScreen->GetMesWnd()->GetCtrl(id), nullptr) << id;
    }
    EXPECT_FALSE(TakeBoxes().empty()) << "the read error";
}

// MESVSTOP waits for the voice only while auto mode is on and the last wait did not end by a click.
TEST_F(SnrScreenTest, VoiceStopWaitsInAutoModeOnly)
{
    class PlayingVoice : public IVoicePlayer {
    public:
        bool Read(const char*) override { return true; }
        bool Play(uint32_t, bool) override { return true; }
        void Stop(uint32_t) override { ++stops; }
        bool IsPlaying() const override { return playing; }
        void SetMute(bool) override {}
        void SetVolume(int) override {}
        bool playing = true;
        int stops = 0;
    };
    struct Case {
        const char* name;
        bool autoOn;
        bool clicked;
        bool waits;
    };
    const Case cases[] = {
        {"auto off: stops at once", false, false, false},
        {"auto on, wait ended by the timer: waits for the voice", true, false, true},
        {"auto on, wait ended by a click: stops at once", true, true, false},
    };
    for (const Case& c : cases) {
        PlayingVoice voice;
        mServices.voice = &voice;
        mMusic.calls.clear();
        mFake.game.valList[90] = 0;
        Start(Opened("MESVSTOP\nMOV 90, 1\n"));
        mScreen->GetMesWnd()->SetMesAuto(c.autoOn);
        mScreen->GetMesWnd()->SetEndedByClick(c.clicked);
        Frames(30);
        EXPECT_EQ(mFake.game.valList[90], c.waits ? 0 : 1) << c.name;
        voice.playing = false;
        Frames(2);
        EXPECT_EQ(mFake.game.valList[90], 1) << c.name;
        ASSERT_FALSE(mMusic.calls.empty()) << c.name;
        EXPECT_EQ(mMusic.calls.back(), "voice off") << c.name;
        mScreen.reset();
        mServices.voice = &mVoice;
    }
}

}  // namespace
