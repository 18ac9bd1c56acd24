// The extras screen over the title, driven by scripted input: pages and the enabled thumbnails of
// the picture gallery, the seen variants handed to the picture viewer, a scene replay that comes
// back to the extras (through a stand-in scenario kind), the music room, the mode switch keeping
// or resetting the character, and the OMAKE setup values with their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/ScreenKinds.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "media/BGMBuffer.h"
#include "media/FlowMusic.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBOmakeScreen.h"
#include "screens/OmakeScreenSetup.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/ControlFixture.h"
#include "support/ScreenRecorders.h"

namespace {

using ctrl_fixture::Held;
using Calls = std::vector<std::string>;

// Size of a thumbnail cell and of each control's rectangle in the hit map. Click aims 5 pixels
// inside the corner, so both must stay above 5, and the spots in DefaultSpots lie at least 40
// apart across or 45 apart down, so larger values could make neighbours overlap.
constexpr int kW = 30, kH = 20;

// The default places and hit regions of the controls that have them.
struct Spot {
    // The region is the byte painted into the hit map at this place. It differs from the id and
    // has to agree with the region the screen's setup gives that control, or a click lands on
    // another control or none.
    int id, x, y, region;
};
// PutPictures paints the hit map from this table and Click looks its pointer positions up in it,
// so the two cannot drift apart. The places must still equal the screen's own defaults, some of
// which the last setup test checks.
std::vector<Spot> DefaultSpots()
{
    std::vector<Spot> s = {{0, 30, 540, 4}, {1, 300, 75, 5},  {2, 350, 75, 6},  {3, 400, 75, 7}, {4, 450, 75, 8},
                           {5, 30, 490, 3}, {6, 650, 130, 0}, {7, 690, 130, 1}, {8, 740, 130, 2}};
    // The seven default character buttons, ids 16 to 22, in a column 45 apart. For k = 6 this
    // gives id 22 at y = 155 + 270 = 425 with region 31.
    for (int k = 0; k <= 6; ++k) s.push_back({16 + k, 30, 155 + 45 * k, 25 + k});
    const int gx[4] = {220, 360, 500, 640}, gy[4] = {180, 280, 380, 480};
    // Thumbnails fill rows of four. For k = 5 the column is 5 % 4 = 1 and the row 5 / 4 = 1, so id
    // 41 sits at 360, 280 with region 14.
    for (int k = 0; k < 16; ++k) s.push_back({36 + k, gx[k % 4], gy[k / 4], 9 + k});
    // Character 10's button, placed by the setup of the mode test.
    s.push_back({26, 100, 100, 40});
    return s;
}

// Lays the cells side by side in one row, so the sheet passed along with them must be count * w
// wide. The widest here ends at 85 * 30 = 2550, well inside the int16_t fields.
std::vector<SprtInfo> Cells(int count, int w, int h)
{
    std::vector<SprtInfo> cells;
    for (int c = 0; c < count; ++c)
        cells.push_back(
            SprtInfo{static_cast<int16_t>(c * w), 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0});
    return cells;
}

// Writes the picture files the screen loads, so it has to run before a screen is made. The sizes
// follow from the tests: two pages for 17 pictures, and eleven characters because the mode switch
// test selects character 10.
void PutPictures(const GameInstall& install)
{
    const auto clear = [](int, int) { return 0u; };
    // Opaque, with the column number in the colour bits, so neighbouring columns of a sheet
    // differ. The other painter returns 0 for each pixel and serves the two background sheets.
    const auto solid = [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x); };
    for (const char* name : {"CG_B", "SCENE_B"})
        ctrl_fixture::PutSheet(install, name, 8, 8, {SprtInfo{0, 0, 8, 8, 0, 0}}, clear);
    ctrl_fixture::PutSheet(install, "OMAKE_P", 85 * kW, kH, Cells(85, kW, kH), solid);
    ctrl_fixture::PutSheet(install, "MUSIC_P", 8 * 60, kH, Cells(8, 60, kH), solid);
    char name[32];
    for (const char* prefix : {"CGC", "SCENEC"}) {
        for (int c = 1; c <= 11; ++c) {
            for (int p = 1; p <= 2; ++p) {
                // The names follow the default sheet names of the setup, counted from 1 with two
                // digits: character index 10 on its first page is CGC11P01_P.
                std::snprintf(name, sizeof name, "%s%02dP%02d_P", prefix, c, p);
                ctrl_fixture::PutSheet(install, name, 50 * kW, kH, Cells(50, kW, kH), solid);
            }
        }
    }
    for (const char* variant : {"V1", "V2", "V3", "V4"})
        ctrl_fixture::PutSheet(install, variant, 4, 4, {SprtInfo{0, 0, 4, 4, 0, 0}}, solid);
    const std::vector<Spot> spots = DefaultSpots();
    // The first spot containing the pixel wins and 255 marks a pixel that belongs to no control,
    // so no spot may use 255 as its region.
    ctrl_fixture::PutHitMapFile(install, "OMAKE_C.BMP", [&spots](int x, int y) -> uint8_t {
        for (const Spot& s : spots)
            if (x >= s.x && x < s.x + kW && y >= s.y && y < s.y + kH) return static_cast<uint8_t>(s.region);
        return 255;
    });
}

using Below = ctrl_fixture::BelowScreen;

// The music player with a track name and a playing flag, recording every call.
class NamedMusic : public screen_recorders::RecMusic {
public:
    // The name is stored and the playing flag dropped before the call is recorded, so a track that
    // was read but not played does not count as playing. The screen has to follow Read with Play
    // to keep the music going.
    bool Read(const char* name) override
    {
        track = name;
        playing = false;
        return RecMusic::Read(name);
    }
    bool Play(uint32_t fadeIn, bool loop) override
    {
        playing = true;
        return RecMusic::Play(fadeIn, loop);
    }
    void Stop(uint32_t fade) override
    {
        playing = false;
        RecMusic::Stop(fade);
    }
    // The pointer leads into track, so it holds only until the next Read changes the name.
    const char* GetName() const override { return track.c_str(); }
    // Names are compared by the game's own file name rule, not byte for byte: the music room test
    // has "m03.ogg" playing and expects it to match the list entry M03.
    bool CheckPlaying(const char* name) const override { return playing && CBGMBuffer::CmpFName(name, track.c_str()); }
    std::string track;
    bool playing = false;
};

// The scenario kind as far as the extras need it: what it was asked, and a screen that ends
// (returns one level, as a replay's END does) when told.
struct Started {
    int made = 0;
    SnrScreenParam param;
    uint8_t sceneReplay = 0;
    CBaseGame* parent = nullptr;
};
// The factory is given a plain function, which has no object to record into, so its findings go
// here. SetUp resets it, and a test that opens several screens must reset it again before it
// checks made.
Started gStarted;

// Takes the place of the scenario screen in the factory. It gives null for parameters of another
// kind and when the screen fails to initialize; in the second case the start has already been
// counted in made.
std::unique_ptr<CDIBBaseScreen> MakeStandInScenario(ScreenServices& services, CBaseGame* parent,
                                                    const ScreenParam& param)
{
    const SnrScreenParam* start = std::get_if<SnrScreenParam>(&param);
    if (!start) return nullptr;
    ++gStarted.made;
    gStarted.param = *start;
    // Copied while the screen is being made, so the tests prove that the replay flag was set
    // before the scenario was asked for and not merely at some later time.
    gStarted.sceneReplay = services.game->sceneReplay;
    gStarted.parent = parent;
    auto screen = std::make_unique<Below>(services);
    if (!screen->Initialize()) return nullptr;
    return screen;
}

// Joins the headless input, the fake services and a real screen stack. A test writes its lists and
// setup, sets the music state, calls Open and then drives the screen with Click or Step. Lists and
// setup come first because the screen is built from them.
class OmakeScreenTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ctrl_fixture::ControlTest::SetUp();
        PutPictures(mInstall);
        mServices.music = &mMusic;
        RegisterScreenKinds(mFake.factory);
        mFake.factory.Register(ScreenKind::Scenario, MakeStandInScenario);
        gStarted = Started{};
        ASSERT_TRUE(mFake.flow.Initialize());
    }
    void TearDown() override
    {
        // The screens go first, while the services still hold the music they were built with; only
        // then is the pointer to the fixture's own player taken away.
        mFake.flow.Release();
        mServices.music = nullptr;
    }

    // The END line is added here, so callers pass complete records only. An empty text leaves a
    // file with just END, which must still read successfully.
    void Lists(const std::string& cg, const std::string& scenes)
    {
        mInstall.WriteScenario("CGLIST", cg + "END\n");
        mInstall.WriteScenario("SCENELIST", scenes + "END\n");
        CFileJoin* pxs = mFake.sources.GetFileJoin(DS_PXS);
        ASSERT_TRUE(mFake.game.ReadCGList(pxs));
        ASSERT_TRUE(mFake.game.ReadSceneList(pxs));
    }
    void ReadSetup(const std::string& text)
    {
        mInstall.WriteScenario("OMAKE", text + "END\n");
        // Back to the defaults first, so records from an earlier case do not leak into the next.
        // ReadSetup("") therefore means the plain default setup.
        mFake.setups.omake = OmakeScreenSetup{};
        ASSERT_TRUE(CDIBOmakeScreen::SetupStatic(mFake.setups.omake, mFake.sources.GetFileJoin(DS_PXS)));
    }

    // The title stand-in, then the extras over it.
    CDIBOmakeScreen* Open(const char* restore = "TITLE")
    {
        // Tests call Open repeatedly in a loop, so the stack is emptied and started again each
        // time. Screen pointers from an earlier Open, mBelow included, must not be used after
        // this.
        mFake.flow.Release();
        // This function returns a value, and the fatal ASSERT macros work only in functions
        // returning void, hence EXPECT throughout.
        EXPECT_TRUE(mFake.flow.Initialize());
        OverlapParam cut;
        cut.type = kOverlapBlt;
        // A cut of the shortest duration used here lets Settle finish in few frames.
        cut.timed.duration = 1;
        auto below = std::make_unique<Below>(mServices);
        mBelow = below.get();
        EXPECT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(below), false));
        Settle();
        OmakeScreenParam param;
        std::snprintf(param.music, sizeof param.music, "%s", restore);
        std::unique_ptr<CDIBBaseScreen> screen = CDIBOmakeScreen::Make(mServices, mBelow, param);
        EXPECT_NE(screen, nullptr) << (mFake.errors.texts.empty() ? "" : mFake.errors.texts.back());
        // The stack takes ownership below, so a plain pointer is kept for the caller. It stays
        // usable while the extras are on the stack, also with a viewer or replay above them.
        auto* opened = static_cast<CDIBOmakeScreen*>(screen.get());
        EXPECT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(screen), true));
        Settle();
        EXPECT_EQ(mFake.flow.GetCurrentScreen(), opened);
        return opened;
    }

    // One frame: input is polled before Move so that Move acts on this frame's keys and pointer,
    // and the result is drawn last.
    void Step(const Held& held = Held{})
    {
        Poll(held);
        mFake.flow.Move();
        mFake.flow.Draw(mFake.backBuffer.GetImage());
    }
    void Settle()
    {
        // The limit of 1000 frames turns a change that does not end into a failed check in the
        // caller instead of a hanging test.
        for (int n = 0; mFake.flow.IsChanging() && n < 1000; ++n) Step();
    }
    void Click(int id)
    {
        for (const Spot& s : DefaultSpots()) {
            if (s.id != id) continue;
            Held h;
            h.x = s.x + 5;
            h.y = s.y + 5;
            // The pointer rests on the control for a frame before the button goes down, then one
            // frame is held, one released and one more follows with the button up. Four frames
            // thus pass, and the tests expect the click's effect by then without calling Settle.
            Step(h);
            h.lbutton = true;
            Step(h);
            h.lbutton = false;
            Step(h);
            Step(h);
            return;
        }
        // Page buttons past the third, for example, have no entry in DefaultSpots. A click on such
        // an id fails the test here rather than passing as a click that did nothing.
        ADD_FAILURE() << "no place for control " << id;
    }
    // A control that does not exist counts as not shown, and below as not enabled. A test that
    // needs to tell absent from hidden must ask GetCtrl itself.
    static bool Shown(CDIBOmakeScreen* s, int id) { return s->GetCtrl(id) && s->GetCtrl(id)->IsShow(); }
    static bool Enabled(CDIBOmakeScreen* s, int id) { return s->GetCtrl(id) && s->GetCtrl(id)->IsEnable(); }

    NamedMusic mMusic;
    Below* mBelow = nullptr;
};

// Each row holds one variant, V1, and belongs to the character given as group. Rows(0, 17) +
// Rows(1, 3) thus gives 17 pictures to character 0 and 3 to character 1.
std::string Rows(int group, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "SETUP 100, 0, 1, " + std::to_string(group) + ", \"V1\"\n";
    return text;
}

// 17 pictures at 16 a page make two pages: the second shows item 16 alone. With everything open
// each shown thumbnail is enabled; otherwise only those whose first variant was seen.
TEST_F(OmakeScreenTest, PagesAndEnabledThumbnails)
{
    Lists(Rows(0, 17) + Rows(1, 3), "");
    // The indexes are character, row and variant. Row 1 is thumbnail 1 of the first page; row 16
    // is 16 - 16 * 1 = 0, the first thumbnail of the second page. Character 1 gets no flags, so
    // nothing of it is enabled once the setup closes unseen pictures.
    mFake.game.cgFlag[0][1][0] = 1;
    mFake.game.cgFlag[0][2][1] = 1;  // a later variant only
    mFake.game.cgFlag[0][16][0] = 1;
    struct Case {
        bool allOpen;
        int character;  // 0 or 1, chosen by its button
        int page;       // chosen by its button
        int items, pages;
        std::vector<int> shown;    // thumbnails k shown
        std::vector<int> enabled;  // of them, enabled
    };
    std::vector<int> all16;
    for (int k = 0; k < 16; ++k) all16.push_back(k);
    const Case cases[] = {
        {true, 0, 0, 17, 2, all16, all16},        {false, 0, 0, 17, 2, all16, {1}},   {false, 0, 1, 17, 2, {0}, {0}},
        {true, 1, 0, 3, 1, {0, 1, 2}, {0, 1, 2}}, {false, 1, 0, 3, 1, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("open " + std::to_string(c.allOpen) + " character " + std::to_string(c.character) + " page " +
                     std::to_string(c.page));
        // Everything is open by default, so only the closed cases need a record.
        ReadSetup(c.allOpen ? "" : "SETUP 5, 1500, 0\n");
        CDIBOmakeScreen* screen = Open();
        if (c.character != 0) Click(CDIBOmakeScreen::kFirstCharId + c.character);
        if (c.page != 0) Click(CDIBOmakeScreen::kFirstPageId + c.page);
        EXPECT_EQ(screen->GetChar(), c.character);
        EXPECT_EQ(screen->GetPage(), c.page);
        EXPECT_EQ(screen->GetItems(), c.items);
        EXPECT_EQ(screen->GetPages(), c.pages);
        for (int p = 0; p < 10; ++p) {
            EXPECT_EQ(Shown(screen, CDIBOmakeScreen::kFirstPageId + p), p < c.pages) << "page button " << p;
            if (p < c.pages) {
                // The button of the page on view is disabled, the other existing pages can be
                // chosen. The character buttons follow the same rule below.
                EXPECT_EQ(Enabled(screen, CDIBOmakeScreen::kFirstPageId + p), p != c.page) << p;
            }
        }
        for (int ch = 0; ch < 7; ++ch)
            EXPECT_EQ(Enabled(screen, CDIBOmakeScreen::kFirstCharId + ch), ch != c.character);
        // Characters and thumbnails beyond the configured numbers are not created at all, so the
        // null pointer is checked here and not just a hidden control.
        EXPECT_EQ(screen->GetCtrl(CDIBOmakeScreen::kFirstCharId + 7), nullptr) << "seven characters";
        EXPECT_EQ(screen->GetCtrl(CDIBOmakeScreen::kFirstSumId + 16), nullptr) << "sixteen a page";
        for (int k = 0; k < 16; ++k) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), k) != c.shown.end();
            const bool enabled = std::find(c.enabled.begin(), c.enabled.end(), k) != c.enabled.end();
            EXPECT_EQ(Shown(screen, CDIBOmakeScreen::kFirstSumId + k), shown) << "thumbnail " << k;
            if (shown) {
                EXPECT_EQ(Enabled(screen, CDIBOmakeScreen::kFirstSumId + k), enabled) << "thumbnail " << k;
            }
        }
    }
}

// A picture starts the viewer with the seen variants of its row in image slots 0 up and the
// count, character and row in the viewer's variables.
TEST_F(OmakeScreenTest, ThePictureViewerGetsTheSeenVariants)
{
    // Row 0 is there so that the clicked picture is row 1. Its row number then differs from its
    // character number 0, and mixing the two up in the variables would show.
    Lists("SETUP 100, 0, 1, 0, \"V1\"\nSETUP 100, 0, 4, 0, \"V1\", \"V2\", \"V3\", \"V4\"\n", "");
    struct Case {
        std::vector<int> seen;  // columns of row 1 marked seen
        std::vector<std::string> slots;
    };
    // Seen columns 1 and 3 are packed to slots 0 and 1 with a count of 2, leaving no gaps. The
    // case with nothing seen follows one that filled two slots, so it also requires old slots to
    // be emptied; its thumbnail can be clicked because everything is open by default.
    const Case cases[] = {
        {{1, 3}, {"V2", "V4"}},
        {{}, {}},
        {{0, 1, 2, 3}, {"V1", "V2", "V3", "V4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seen.size()) + " seen");
        std::memset(mFake.game.cgFlag, 0, sizeof mFake.game.cgFlag);
        for (int column : c.seen) mFake.game.cgFlag[0][1][column] = 1;
        // Count and character can both rightly be 0, so the variables start at -5 to reveal one
        // that was not written.
        for (int v = 0; v < 3; ++v) mFake.game.valList[v] = -5;
        gStarted = Started{};
        mMusic.calls.clear();
        CDIBOmakeScreen* screen = Open();
        Click(CDIBOmakeScreen::kFirstSumId + 1);
        ASSERT_EQ(gStarted.made, 1);
        EXPECT_STREQ(gStarted.param.file, "CGVIEW");
        EXPECT_EQ(gStarted.param.loadFlag, 0);
        EXPECT_EQ(gStarted.sceneReplay, 1);
        EXPECT_EQ(gStarted.parent, screen);
        EXPECT_EQ(mFake.game.valList[0], static_cast<int32_t>(c.slots.size()));
        EXPECT_EQ(mFake.game.valList[1], 0);
        EXPECT_EQ(mFake.game.valList[2], 1);
        for (int s = 0; s < 4; ++s) {
            const bool filled = s < static_cast<int>(c.slots.size());
            EXPECT_EQ(static_cast<bool>(mFake.game.imageSlot[s]), filled) << "slot " << s;
        }
        Settle();
        EXPECT_EQ(mFake.flow.GetStackDepth(), 2) << "the extras stay under the viewer";
    }
}

// A scene starts its scenario as a replay over the extras; its end comes back to them.
TEST_F(OmakeScreenTest, ASceneReplayReturnsToTheExtras)
{
    Lists("", "SETUP 101, 0, 0, \"SCENE01\"\nSETUP 101, 0, 0, \"SCENE02\"\n");
    mFake.game.sceneFlag[0][1] = 1;
    // With everything open the unseen first scene would be enabled too, and the flag set above
    // would prove nothing.
    ReadSetup("SETUP 5, 1500, 0\n");
    CDIBOmakeScreen* screen = Open();
    Click(CDIBOmakeScreen::kModeId);
    EXPECT_EQ(screen->GetMode(), 1);
    EXPECT_EQ(screen->GetItems(), 2);
    EXPECT_FALSE(Enabled(screen, CDIBOmakeScreen::kFirstSumId + 0));
    EXPECT_TRUE(Enabled(screen, CDIBOmakeScreen::kFirstSumId + 1));
    Click(CDIBOmakeScreen::kFirstSumId + 1);
    ASSERT_EQ(gStarted.made, 1);
    EXPECT_STREQ(gStarted.param.file, "SCENE02");
    EXPECT_EQ(gStarted.sceneReplay, 1);
    Settle();
    // The extras are still on the stack under the replay, so the pointer remains valid and can be
    // compared again after the return.
    EXPECT_NE(mFake.flow.GetCurrentScreen(), screen);
    EXPECT_EQ(mFake.flow.GetStackDepth(), 2);
    // The replay's end returns one level.
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = 100;
    ASSERT_TRUE(mFake.flow.ReturnScreen(&fade, nullptr, nullptr, 1));
    Settle();
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), screen);
    EXPECT_EQ(screen->GetMode(), 1) << "the extras are as they were left";
}

// The music room: the list entry of the playing music is chosen, previous and next wrap, play
// and stop switch their buttons; music outside the list stops and shows one past the last.
TEST_F(OmakeScreenTest, MusicRoomNavigation)
{
    struct Case {
        const char* playing;  // the title music when the extras open; "" none
        int index;
        bool roomPlays;
        Calls atOpen;
        std::vector<int> clicks;
        int indexAfter;
        Calls calls;
    };
    // The default list has eight entries, M01 to M08. Previous from 0 wraps to 7. From the outside
    // position 8, next gives (8 + 1) % 8 = 1, which is M02, and previous gives 7. A new track is
    // played at once only if the room was playing; otherwise it is just read, and the play button
    // reads it again first.
    const Case cases[] = {
        {"M03", 2, true, {}, {CDIBOmakeScreen::kBGMNextId}, 3, {"read M04", "play 0 loop"}},
        {"m03.ogg", 2, true, {}, {CDIBOmakeScreen::kBGMPrevId}, 1, {"read M02", "play 0 loop"}},
        {"M01", 0, true, {}, {CDIBOmakeScreen::kBGMPrevId}, 7, {"read M08", "play 0 loop"}},
        {"OTHER", 8, false, {"stop 0"}, {CDIBOmakeScreen::kBGMNextId}, 1, {"read M02"}},
        {"OTHER", 8, false, {"stop 0"}, {CDIBOmakeScreen::kBGMPrevId}, 7, {"read M08"}},
        {"M05", 4, true, {}, {CDIBOmakeScreen::kBGMStopId}, 4, {"stop 0"}},
        {"",
         8,
         false,
         {"stop 0"},
         {CDIBOmakeScreen::kBGMNextId, CDIBOmakeScreen::kBGMPlayId},
         1,
         {"read M02", "read M02", "play 0 loop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("playing ") + c.playing);
        // Cleared before Open, so atOpen also covers the release of the previous case's screens:
        // neither that nor the opening may touch the music beyond the calls listed.
        mMusic.calls.clear();
        mMusic.track = c.playing;
        mMusic.playing = c.playing[0] != '\0';
        CDIBOmakeScreen* screen = Open();
        EXPECT_EQ(screen->GetMusicCount(), 8);
        EXPECT_EQ(screen->GetMusicIndex(), c.index);
        EXPECT_EQ(screen->IsPlaying(), c.roomPlays);
        EXPECT_EQ(Enabled(screen, CDIBOmakeScreen::kBGMPlayId), !c.roomPlays);
        EXPECT_EQ(Enabled(screen, CDIBOmakeScreen::kBGMStopId), c.roomPlays);
        EXPECT_EQ(mMusic.calls, c.atOpen);
        // Drops the calls made at opening, so the next comparison holds the clicks alone.
        mMusic.calls.clear();
        for (int id : c.clicks) Click(id);
        EXPECT_EQ(screen->GetMusicIndex(), c.indexAfter);
        EXPECT_EQ(mMusic.calls, c.calls);
        EXPECT_EQ(Enabled(screen, CDIBOmakeScreen::kBGMPlayId), !screen->IsPlaying());
    }
}

// An empty music list: previous and next do nothing, and play has nothing to play.
TEST_F(OmakeScreenTest, AnEmptyMusicList)
{
    // Only entry 0 is emptied and entries 1 to 7 keep their default names, yet the count is 0: the
    // list ends at its first empty entry. With a count of 0 there is no index to wrap to, so the
    // buttons must leave it alone.
    ReadSetup("SETUP 5, 1, 0, \"\"\n");
    mMusic.track = "M01";
    CDIBOmakeScreen* screen = Open();
    EXPECT_EQ(screen->GetMusicCount(), 0);
    EXPECT_EQ(screen->GetMusicIndex(), 0);
    mMusic.calls.clear();
    for (int id : {CDIBOmakeScreen::kBGMNextId, CDIBOmakeScreen::kBGMPrevId, CDIBOmakeScreen::kBGMPlayId}) Click(id);
    EXPECT_EQ(screen->GetMusicIndex(), 0);
    EXPECT_TRUE(mMusic.calls.empty());
}

// Switching from picture mode with character 10 to a scene mode of 7 characters selects
// character 0; a character the other mode has survives the switch.
TEST_F(OmakeScreenTest, TheModeSwitchKeepsOrResetsTheCharacter)
{
    // The first record allows 20 characters in picture mode, the other two give control 16 + 10 =
    // 26 its region 40 and its place 100, 100. They must match the last entry of DefaultSpots, or
    // the click misses the button.
    const std::string place = "SETUP 5, 1200, 20\nSETUP 5, 126, 40\nSETUP 5, 326, 100, 100\n";
    ReadSetup(place);
    CDIBOmakeScreen* screen = Open();
    Click(CDIBOmakeScreen::kFirstCharId + 10);
    EXPECT_EQ(screen->GetChar(), 10);
    Click(CDIBOmakeScreen::kModeId);
    EXPECT_EQ(screen->GetMode(), 1);
    EXPECT_EQ(screen->GetChar(), 0);
    EXPECT_EQ(screen->GetCtrl(CDIBOmakeScreen::kFirstCharId + 7), nullptr);

    // The added record gives scene mode 20 characters as well, so index 10 exists on both sides of
    // the switch.
    ReadSetup(place + "SETUP 5, 1201, 20\n");
    screen = Open();
    Click(CDIBOmakeScreen::kFirstCharId + 10);
    Click(CDIBOmakeScreen::kModeId);
    EXPECT_EQ(screen->GetChar(), 10);
    EXPECT_FALSE(Enabled(screen, CDIBOmakeScreen::kFirstCharId + 10));
}

// Setup values outside what the screen can show keep their defaults: thumbnails a page 1..30,
// characters 0..20, sheet keys counting characters 1..20 and pages 1..10, music entries 0..99,
// variables 0..1999.
TEST_F(OmakeScreenTest, SetupValuesOutsideTheirBoundsKeepTheDefaults)
{
    struct Case {
        const char* record;
        std::function<bool(const OmakeScreenSetup&)> holds;
    };
    // Both sides of each limit are tried. Sheet keys count from 1, so 20, 10 lands in
    // sheet[19][9]; for the refused 21 the last valid row is checked for its default. Zero is a
    // valid number of characters but not of thumbnails a page.
    const Case cases[] = {
        {"SETUP 5, 1100, 0", [](const OmakeScreenSetup& s) { return s.mode[0].perPage == 16; }},
        {"SETUP 5, 1100, 31", [](const OmakeScreenSetup& s) { return s.mode[0].perPage == 16; }},
        {"SETUP 5, 1101, 30", [](const OmakeScreenSetup& s) { return s.mode[1].perPage == 30; }},
        {"SETUP 5, 1100, 1", [](const OmakeScreenSetup& s) { return s.mode[0].perPage == 1; }},
        {"SETUP 5, 1200, 21", [](const OmakeScreenSetup& s) { return s.mode[0].characters == 7; }},
        {"SETUP 5, 1200, -1", [](const OmakeScreenSetup& s) { return s.mode[0].characters == 7; }},
        {"SETUP 5, 1201, 20", [](const OmakeScreenSetup& s) { return s.mode[1].characters == 20; }},
        {"SETUP 5, 1201, 0", [](const OmakeScreenSetup& s) { return s.mode[1].characters == 0; }},
        {"SETUP 5, 13, 0, 1, \"X\"",
         [](const OmakeScreenSetup& s) { return std::string(s.mode[0].sheet[0][0]) == "CGC01P01_P"; }},
        {"SETUP 5, 13, 1, 0, \"X\"",
         [](const OmakeScreenSetup& s) { return std::string(s.mode[0].sheet[0][0]) == "CGC01P01_P"; }},
        {"SETUP 5, 13, 21, 1, \"X\"",
         [](const OmakeScreenSetup& s) { return std::string(s.mode[0].sheet[19][0]) == "CGC20P01_P"; }},
        {"SETUP 5, 13, 1, 11, \"X\"",
         [](const OmakeScreenSetup& s) { return std::string(s.mode[0].sheet[0][9]) == "CGC01P10_P"; }},
        {"SETUP 5, 13, 1, 1, \"X\"",
         [](const OmakeScreenSetup& s) { return std::string(s.mode[0].sheet[0][0]) == "X"; }},
        {"SETUP 5, 23, 20, 10, \"Y\"",
         [](const OmakeScreenSetup& s) { return std::string(s.mode[1].sheet[19][9]) == "Y"; }},
        {"SETUP 5, 1, 100, \"Z\"", [](const OmakeScreenSetup& s) { return s.music[99][0] == '\0'; }},
        {"SETUP 5, 1, -1, \"Z\"", [](const OmakeScreenSetup& s) { return std::string(s.music[0]) == "M01"; }},
        {"SETUP 5, 1, 99, \"Z\"", [](const OmakeScreenSetup& s) { return std::string(s.music[99]) == "Z"; }},
        {"SETUP 5, 1400, \"VIEW\", 2000, -1, 1999",
         [](const OmakeScreenSetup& s) {
             // The three variables are judged one by one: 2000 and -1 are refused and leave 0 and
             // 1, while 1999 in the same record is accepted.
             return std::string(s.viewer) == "VIEW" && s.countVar == 0 && s.charVar == 1 && s.rowVar == 1999;
         }},
        {"SETUP 5, 1500, 0", [](const OmakeScreenSetup& s) { return s.allOpen == 0; }},
        {"SETUP 5, 765, 255, 1, 2, 3, 4, 5",
         [](const OmakeScreenSetup& s) { return s.mode[0].control[65].jump[255 * 5 + 4] == 5; }},
        {"SETUP 5, 800, 256, 1, 2, 3, 4, 5",
         [](const OmakeScreenSetup& s) { return s.mode[1].control[0].jump[0] == -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // ReadSetup also asserts that reading succeeded, so a refused value must not make the
        // whole file fail.
        ReadSetup(std::string(c.record) + "\n");
        EXPECT_TRUE(c.holds(mFake.setups.omake));
    }
    // Without the file the reader says so and every default stays.
    ASSERT_EQ(std::remove((mInstall.native() + "/PXS/OMAKE.PXS").c_str()), 0);
    // A fresh object and not the one in the services, which still holds the last case's values.
    OmakeScreenSetup missing;
    EXPECT_FALSE(CDIBOmakeScreen::SetupStatic(missing, mFake.sources.GetFileJoin(DS_PXS)));
    EXPECT_STREQ(missing.mode[1].sheet[19][9], "SCENEC20P10_P");
    // Thumbnail 24 takes its cells from 4 + 3 * 24 = 76, inside the 85 cells of the sheet written
    // by PutPictures.
    EXPECT_EQ(missing.mode[0].control[36 + 24].cells[2], 4 + 3 * 24);
    EXPECT_EQ(missing.mode[1].control[5].cells[0], 20);
    EXPECT_EQ(missing.mode[0].control[5].cells[0], 15);
    EXPECT_EQ(missing.mode[0].control[51].x, 640);
    EXPECT_EQ(missing.mode[0].control[51].y, 480);
    EXPECT_EQ(missing.mode[0].control[60].x, 500);
}

// The screen-change music as the screen stack asks for it.
class RecFlowMusic : public IFlowMusic {
public:
    void Cache(const char* name) override { calls.push_back(std::string("cache ") + name); }
    void Stop(uint32_t fade) override { calls.push_back("stop " + std::to_string(fade)); }
    // Answers from the flag alone and ignores the name. The flag is set by Play and is not cleared
    // by Stop or Read.
    bool CheckPlaying(const char*) override { return playing; }
    bool Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        return true;
    }
    void Play(uint32_t fadeIn, bool loop) override
    {
        calls.push_back(screen_recorders::PlayText(fadeIn, loop));
        playing = true;
    }
    bool playing = false;
    bool IsPlaying() override { return false; }
    bool IsFading() override { return false; }
    void SetFinishFade() override {}
    Calls calls;
};

// Returning brings the title's music back, half the return fade out and half in, unless it still
// plays.
TEST_F(OmakeScreenTest, ReturningBringsTheTitleMusicBack)
{
    struct Case {
        bool stillPlaying;
        bool restored;
    };
    // flowMusic starts as not playing in both cases, so the different outcomes can only come from
    // mMusic, which the stop button silences in the second.
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.stillPlaying ? "still playing" : "stopped");
        mMusic.track = "M01";
        mMusic.playing = true;
        CDIBOmakeScreen* screen = Open("M01");
        ASSERT_NE(screen, nullptr);
        if (!c.stillPlaying) Click(CDIBOmakeScreen::kBGMStopId);
        RecFlowMusic flowMusic;
        // Attached after opening, so only the calls of the return are recorded.
        mFake.flow.SetMusic(&flowMusic);
        GameInstall::Input().SetKey(platform::key::Escape, true);
        Step();
        GameInstall::Input().SetKey(platform::key::Escape, false);
        Settle();
        EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);
        const bool read = std::find(flowMusic.calls.begin(), flowMusic.calls.end(), "read M01") !=
                          flowMusic.calls.end();
        EXPECT_EQ(read, c.restored);
        if (c.restored) {
            // A return fade of 300 splits into 150 for the old music and 150 for the title's.
            EXPECT_NE(std::find(flowMusic.calls.begin(), flowMusic.calls.end(), "stop 150"), flowMusic.calls.end());
            EXPECT_NE(std::find(flowMusic.calls.begin(), flowMusic.calls.end(), "play 150 loop"),
                      flowMusic.calls.end());
        }
        // flowMusic ends with this pass of the loop, so the stack must let go of it before the
        // next Open uses the stack again.
        mFake.flow.SetMusic(nullptr);
    }
}

// The cancel keys play the cancel sound once and return to the title.
TEST_F(OmakeScreenTest, RightClickReturnsToTheTitle)
{
    Open();
    // Discards the sounds made while opening, so the check below sees those of the one frame with
    // the button down. An exact list with a single 0 also rules out a second sound.
    TakeSounds();
    GameInstall::Input().SetKey(platform::key::RButton, true);
    Step();
    GameInstall::Input().SetKey(platform::key::RButton, false);
    EXPECT_EQ(TakeSounds(), std::vector<int>{0});
    Settle();
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);
}

}  // namespace
