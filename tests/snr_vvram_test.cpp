// The two-page layer compositor: which pages a frame redraws and what it marks for presenting,
// page transitions and their flips (also skipped), the screen action, movies on several layers,
// the debugger plug-in's reports in their order, and the save record (round trip, and damaged
// records refused whole).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/DebugPlugin.h"
#include "base/GameRandom.h"
#include "graphics/DIBCamera.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "platform/KeyCodes.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"
#include "scenario/DIBSnrVVram.h"
#include "support/ArchiveFixture.h"
#include "support/GameInstall.h"
#include "support/LayerRig.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

OverlapParam Fade(int32_t duration)
{
    OverlapParam p;
    p.type = kOverlapFade;
    p.timed.duration = duration;
    return p;
}

class SnrVVramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_.WriteSolid("RED", 4, 4, kRed);
        rig_.WriteSolid("BLUE", 800, 600, kBlue);
        rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
        rig_.WritePicture("TEX", 200, 100, [](int x, int y) {
            return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x40u;
        });
        rig_.WakeInput();
        ASSERT_TRUE(vvram_.Initialize());
    }

    void Frame()
    {
        rig_.Frame([this] { vvram_.Move(false); }, [this](CDIBImage* t) { vvram_.Draw(t); });
    }

    // The back buffer's region of the last frame (this frame's and the last frame's marks).
    std::vector<platform::Rect> Region() const
    {
        const platform::RegionData* d = rig_.fake.backBuffer.GetRgnData();
        return d != nullptr ? d->rects : std::vector<platform::Rect>{};
    }
    static bool IsWhole(const std::vector<platform::Rect>& r)
    {
        return r.size() == 1 && r[0].left == 0 && r[0].top == 0 && r[0].right == 800 && r[0].bottom == 600;
    }

    // Frames until this frame's marks alone make the region.
    void Settle()
    {
        Frame();
        Frame();
    }

    static std::vector<uint8_t> Saved(const CDIBSnrVVram& v)
    {
        std::vector<uint8_t> out(v.SaveSize());
        CLittleEndianWriter w(out.data(), out.size());
        EXPECT_TRUE(v.Save(w));
        EXPECT_EQ(w.Position(), out.size());
        return out;
    }

    layer_rig::LayerRig rig_;
    CDIBSnrVVram vvram_{rig_.services};
};

TEST_F(SnrVVramTest, InitializeMakesTwoEmptyPagesOfDefaultLayers)
{
    EXPECT_EQ(vvram_.GetFrontPage(), 0u);
    EXPECT_EQ(vvram_.GetImage(), vvram_.GetPage(0));
    EXPECT_EQ(vvram_.GetBackImage(), vvram_.GetPage(1));
    EXPECT_EQ(vvram_.GetBackLayer(3), vvram_.GetPageLayer(1, 3));
    EXPECT_EQ(vvram_.GetCamera(), vvram_.GetPageCamera(0));
    EXPECT_EQ(vvram_.GetAction(0), nullptr);
    EXPECT_NE(vvram_.GetAction(256), nullptr);
    EXPECT_EQ(vvram_.GetAction(257), nullptr);
    EXPECT_EQ(vvram_.GetLayer(16), nullptr);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(vvram_.GetPage(p)->GetWidth(), 800);
        EXPECT_EQ(vvram_.GetPage(p)->GetHeight(), 600);
        EXPECT_EQ(vvram_.GetPageLayer(p, 15)->GetProp().blend, 1);
    }
    vvram_.SetScreenAction(300);
    EXPECT_EQ(vvram_.GetScreenAction(), 0u);
    vvram_.SetScreenAction(256);
    EXPECT_EQ(vvram_.GetScreenAction(), 256u);
    EXPECT_TRUE(vvram_.Initialize());
    EXPECT_EQ(vvram_.GetScreenAction(), 256u) << "the screen action keeps its number";
}

// Nothing changed and nothing running: nothing is marked, and Draw copies only what others marked.
TEST_F(SnrVVramTest, IdleFramesMarkNothingAndDrawOnlyTheRegion)
{
    Settle();
    EXPECT_TRUE(Region().empty());
    EXPECT_FALSE(vvram_.WasRedrawn(0) || vvram_.WasRedrawn(1));

    vvram_.GetLayer(0)->SetImage("BLUE");
    vvram_.GetLayer(0)->SetBlend(false);
    Frame();  // the front page shows blue, marked whole
    Settle();
    CDIBImage* buffer = rig_.fake.backBuffer.GetImage();
    buffer->FillFull(0x12345678u);
    platform::Rect box{100, 50, 110, 52};
    rig_.fake.backBuffer.NextFrame(30);
    rig_.fake.backBuffer.AddRect(&box);  // inclusive: 11 x 3 pixels
    vvram_.Move(false);
    rig_.fake.backBuffer.BuildRgnData();
    vvram_.Draw(buffer);
    int copied = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const uint32_t p = buffer->GetPixels()[y * 800 + x];
            const bool inside = x >= 100 && x <= 110 && y >= 50 && y <= 52;
            ASSERT_EQ(p, inside ? kBlue : 0x12345678u) << x << "," << y;
            copied += inside;
        }
    }
    EXPECT_EQ(copied, 33);
    // Blt copies the whole page however small the region.
    buffer->FillFull(0);
    vvram_.Blt(buffer);
    EXPECT_EQ(buffer->GetPixels()[599 * 800 + 799], kBlue);
}

TEST_F(SnrVVramTest, BackLayerChangesRedrawTheBackPageAndMarkNothing)
{
    Settle();
    CDIBSnrLayer* layer = vvram_.GetBackLayer(2);
    ASSERT_TRUE(layer->SetImage("RED"));
    layer->SetPos(10, 20, 0);
    layer->SetBlend(false);
    Frame();
    EXPECT_TRUE(vvram_.WasRedrawn(1));
    EXPECT_FALSE(vvram_.WasRedrawn(0));
    EXPECT_TRUE(Region().empty());
    EXPECT_EQ(vvram_.GetBackImage()->GetPixels()[21 * 800 + 11], kRed);
    EXPECT_EQ(vvram_.GetBackImage()->GetPixels()[24 * 800 + 14], 0u) << "cleared before the layers";
    Frame();
    EXPECT_FALSE(vvram_.WasRedrawn(1)) << "clean again";
}

TEST_F(SnrVVramTest, FrontLayerChangesRedrawTheFrontPageAndMarkTheScreen)
{
    Settle();
    ASSERT_TRUE(vvram_.GetLayer(0)->SetImage("BLUE"));
    vvram_.GetLayer(0)->SetBlend(false);
    Frame();
    EXPECT_TRUE(vvram_.WasRedrawn(0));
    EXPECT_TRUE(IsWhole(Region()));
    EXPECT_EQ(GameInstall::Window().Frame()[300 * 800 + 400], kBlue);
}

// A transition from the front page to the back page marks the whole screen in each of its frames;
// in the Move in which it ends the pages flip, the old front page's layers go back to their
// defaults without images, its camera is reset, and the new front page shows from that frame's
// Draw on.
TEST_F(SnrVVramTest, TransitionEndsInAFlip)
{
    ASSERT_TRUE(vvram_.GetLayer(0)->SetImage("RED"));
    vvram_.GetLayer(0)->SetPos(5, 5, 0);
    vvram_.GetLayer(0)->SetCameraState(false, false, 1.0f, 1.0f);
    ASSERT_TRUE(vvram_.GetBackLayer(0)->SetImage("BLUE"));
    vvram_.GetBackLayer(0)->SetBlend(false);
    CDIBCamera* oldFront = vvram_.GetCamera();
    oldFront->AddMove(500, 300, 0, 0);
    oldFront->StartMove(100000);
    Settle();
    ASSERT_TRUE(oldFront->IsMoving());

    vvram_.GetOverlap()->InitEffect(vvram_.GetImage(), vvram_.GetBackImage(), Fade(300));
    int frames = 0;
    while (vvram_.GetFrontPage() == 0 && frames < 100) {
        Frame();
        ++frames;
        EXPECT_TRUE(IsWhole(Region())) << "frame " << frames;
    }
    // 300 ms at 30 ms a frame: the tenth Move reaches the end, the eleventh ends it.
    EXPECT_EQ(frames, 11);
    EXPECT_FALSE(vvram_.GetOverlap()->IsActive());
    EXPECT_EQ(GameInstall::Window().Frame()[300 * 800 + 400], kBlue);
    const SnrLayerProp& reset = vvram_.GetPageLayer(0, 0)->GetProp();
    EXPECT_FALSE(reset.image);
    EXPECT_EQ(reset.x, 0);
    EXPECT_EQ(vvram_.GetBackCamera(), oldFront);
    EXPECT_FALSE(oldFront->IsMoving());
    EXPECT_EQ(oldFront->GetAt().x, 0.0f);
    // The new back page keeps its old picture until one of its layers changes.
    Frame();
    EXPECT_FALSE(vvram_.WasRedrawn(0));
    EXPECT_NE(vvram_.GetBackImage()->GetPixels()[6 * 800 + 6], 0u);
    vvram_.GetBackLayer(3)->SetPos(1, 1, 0);
    Frame();
    EXPECT_EQ(vvram_.GetBackImage()->GetPixels()[6 * 800 + 6], 0u);
}

// A skip (Ctrl held, NoneEffect, the owner's skip) takes a running transition to its end in one
// Move and ends it, with the flip, in the next.
TEST_F(SnrVVramTest, SkippedTransitionFlipsInTheSecondMove)
{
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        bool ownerSkip;
    };
    const Case cases[] = {
        {"ctrl",
         [](bool on) {
             GameInstall::Input().SetKey(platform::key::Control, on);
             GameInstall::Input().SetKey(platform::key::LControl, on);
         },
         false},
        {"NoneEffect", [this](bool on) { rig_.noneEffect = on; }, false},
        {"owner's skip", [](bool) {}, true},
    };
    for (const Case& c : cases) {
        const uint32_t front = vvram_.GetFrontPage();
        vvram_.GetOverlap()->InitEffect(vvram_.GetImage(), vvram_.GetBackImage(), Fade(3000));
        c.set(true);
        const auto move = [&] { vvram_.Move(c.ownerSkip); };
        const auto draw = [&](CDIBImage* t) { vvram_.Draw(t); };
        rig_.Frame(move, draw);
        EXPECT_EQ(vvram_.GetFrontPage(), front) << c.name;
        EXPECT_TRUE(vvram_.GetOverlap()->IsActive()) << c.name;
        EXPECT_EQ(vvram_.GetOverlap()->GetElapsed(), 3000) << c.name;
        rig_.Frame(move, draw);
        EXPECT_NE(vvram_.GetFrontPage(), front) << c.name;
        c.set(false);
        Frame();
    }
}

// A screen action that is set but not updating still draws the front page through the action in
// every Draw, but marks the screen only when the front page changes.
TEST_F(SnrVVramTest, ScreenActionDrawsTheFrontPage)
{
    ActionParam rot;
    rot.SetType(ActionParam::kRot2D);
    rot.SetI32(ActionParam::kRotPeriod, 1000);
    ASSERT_TRUE(vvram_.GetAction(9)->Setup(rot));
    vvram_.SetScreenAction(9);
    ASSERT_TRUE(vvram_.GetLayer(0)->SetImage("BLUE"));
    vvram_.GetLayer(0)->SetBlend(false);
    Frame();
    Settle();
    EXPECT_TRUE(Region().empty());
    CDIBImage* buffer = rig_.fake.backBuffer.GetImage();
    buffer->FillFull(0x12345678u);
    vvram_.Draw(buffer);
    EXPECT_EQ(buffer->GetPixels()[0], kBlue);
    EXPECT_EQ(buffer->GetPixels()[599 * 800 + 799], kBlue);

    vvram_.GetAction(9)->Play();
    Frame();
    EXPECT_TRUE(IsWhole(Region())) << "an updating screen action marks the screen";
    Frame();
    buffer->FillFull(0x12345678u);
    vvram_.Draw(buffer);
    EXPECT_EQ(buffer->GetPixels()[0], 0u) << "the target is cleared, the turned page leaves the corner";
}

// A movie shown on two layers (even of both pages) advances once per frame, and keeps its pages
// redrawn.
TEST_F(SnrVVramTest, MovieOnTwoLayersAdvancesOncePerFrame)
{
    ASSERT_TRUE(vvram_.GetLayer(1)->SetImage("OP.MPG"));
    ASSERT_TRUE(vvram_.GetLayer(7)->SetImage("OP.MPG"));
    ASSERT_TRUE(vvram_.GetBackLayer(2)->SetImage("OP.MPG"));
    ASSERT_EQ(layer_rig::Movies().size(), 1u);
    layer_rig::FakeMovie* movie = layer_rig::Movies()[0];
    for (int i = 1; i <= 5; ++i) {
        Frame();
        EXPECT_EQ(movie->steps, i);
        EXPECT_FALSE(movie->movedThisFrame) << "the mark is cleared after the layers moved";
        EXPECT_TRUE(vvram_.WasRedrawn(0) && vvram_.WasRedrawn(1));
        EXPECT_TRUE(IsWhole(Region()));
    }
    EXPECT_EQ(movie->played, 5 * rig_.fake.clock.tick);
}

// The plug-in hears every property of every layer when the compositor initialises, pages
// interleaved, then at the end of a transition the flip and the sixteen layers of the new back
// page.
TEST_F(SnrVVramTest, PlugInHearsTheLayersInOrder)
{
    const std::string folder = rig_.fake.install.native();
    ASSERT_TRUE(
        archive_fixture::WriteBytes(folder + "/PLDebug.so", archive_fixture::ReadBytes(PELORUS_TEST_LAYER_PLUGIN)));
    const std::string log = folder + "/plugin.log";
    setenv("PELORUS_TEST_PLUGIN_LOG", log.c_str(), 1);
    CDebugPlugin plugin;
    ASSERT_TRUE(plugin.Load(rig_.fake.install.engine()));
    rig_.services.plugin = &plugin;
    CDIBSnrVVram watched(rig_.services);
    ASSERT_TRUE(watched.Initialize());
    ASSERT_TRUE(watched.GetBackLayer(3)->SetImage("RED"));
    watched.GetBackLayer(3)->SetPos(7, -8, 9);
    watched.GetBackLayer(3)->SetColor(0x80, 1, 2, 3);
    watched.SendToDebug_LayerInfo(1, 3);
    watched.GetOverlap()->InitEffect(watched.GetImage(), watched.GetBackImage(), Fade(30));
    watched.Move(false);
    watched.Move(false);
    ASSERT_EQ(watched.GetFrontPage(), 1u);
    rig_.services.plugin = nullptr;
    unsetenv("PELORUS_TEST_PLUGIN_LOG");

    std::vector<std::string> lines;
    std::istringstream in(archive_fixture::ReadBytes(log));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto block = [](int page, int layer, const std::string& image) {
        const std::string at = std::to_string(page) + " " + std::to_string(layer);
        return std::vector<std::string>{
            "Image " + at + " " + image,     "DrawPos " + at + " 0 0 0",    "DrawSize " + at + " 0 0",
            "Color " + at + " ffffffff",     "Blend " + at + " 1",          "Anti " + at + " 0",
            "ActListNo " + at + " 0",        "Camera " + at + " 1",         "CamBill " + at + " 0",
            "CamXYRate " + at + " 3f800000", "CamWRate " + at + " 3f800000"};
    };
    std::vector<std::string> expected;
    for (int layer = 0; layer < 16; ++layer) {
        for (int page = 0; page < 2; ++page) {
            for (const std::string& l : block(page, layer, "[] 0 0 null")) expected.push_back(l);
        }
    }
    for (const char* l : {"Image 1 3 [RED] 4 4 pixels", "DrawPos 1 3 7 -8 9", "DrawSize 1 3 0 0", "Color 1 3 80010203",
                          "Blend 1 3 1", "Anti 1 3 0", "ActListNo 1 3 0", "Camera 1 3 1", "CamBill 1 3 0",
                          "CamXYRate 1 3 3f800000", "CamWRate 1 3 3f800000"}) {
        expected.push_back(l);
    }
    expected.push_back("Overlap");
    // After the flip page 0 is the back page: flag 1.
    for (int layer = 0; layer < 16; ++layer) {
        for (const std::string& l : block(1, layer, "[] 0 0 null")) expected.push_back(l);
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

// The compositor of a game in progress: layers of both pages with images, colours, sizes and
// camera states, one action of each kind, a camera in the middle of a move, the second page in
// front.
class SnrVVramSaveTest : public SnrVVramTest {
protected:
    void Build(CDIBSnrVVram& v)
    {
        ActionParam rot;
        rot.SetType(ActionParam::kRot2D);
        rot.SetI32(ActionParam::kRotPeriod, 1000);
        ASSERT_TRUE(v.GetAction(1)->Setup(rot));
        ActionParam scroll;
        scroll.SetType(ActionParam::kScroll);
        scroll.SetI32(ActionParam::kScrollDuration, 2000);
        scroll.SetI32(ActionParam::kScrollCount, 2);
        scroll.SetScrollPoint(0, 0, 0, 0);
        scroll.SetScrollPoint(1, 300, 200, 10);
        ASSERT_TRUE(v.GetAction(2)->Setup(scroll));
        ActionParam raster;
        raster.SetType(ActionParam::kRaster);
        raster.SetI32(ActionParam::kRasterPeriod, 400);
        raster.SetI32(ActionParam::kRasterAmplitude, 6);
        raster.SetI32(ActionParam::kRasterFadeIn, 90);
        ASSERT_TRUE(v.GetAction(3)->Setup(raster));
        ActionParam rain;
        rain.SetType(ActionParam::kRain);
        rain.SetI32(ActionParam::kRainFallTime, 1200);
        rain.SetI32(ActionParam::kRainCount, 30);
        rain.SetI32(ActionParam::kRainSway, 6);
        rain.SetRainSprite("DROP");
        ASSERT_TRUE(v.GetAction(4)->Setup(rain));
        ActionParam fire;
        fire.SetType(ActionParam::kFire);
        fire.SetI32(ActionParam::kFireSeedBase, 10000);
        fire.SetI32(ActionParam::kFireSeedCentre, 400);
        fire.SetI32(ActionParam::kFireSeedSpread, 800);
        fire.SetI32(ActionParam::kFireFront, 1);
        ASSERT_TRUE(v.GetAction(5)->Setup(fire));
        for (int n = 1; n <= 5; ++n) v.GetAction(n)->Play();

        const char* images[] = {"BLUE", "TEX", "RED", "TEX", "RED", "TEX"};
        for (int i = 0; i < 6; ++i) {
            CDIBSnrLayer* l = v.GetBackLayer(i);
            ASSERT_TRUE(l->SetImage(images[i]));
            l->SetPos(20 * i, 15 * i, i - 3);
            l->SetAction(i);
            l->SetColor(255, 255 - 10 * i, 255, 200 + i);
        }
        v.GetBackLayer(0)->SetBlend(false);
        v.GetBackLayer(2)->SetBaseSize(60, 30);
        v.GetBackLayer(3)->SetAnti(true);
        v.GetBackLayer(5)->SetCameraState(true, true, 0.5f, 1.5f);
        v.SetScreenAction(0);
        Frame(v);
        v.GetOverlap()->InitEffect(v.GetImage(), v.GetBackImage(), Fade(60));
        for (int i = 0; i < 4; ++i) Frame(v);
        ASSERT_EQ(v.GetFrontPage(), 1u);
        // The new back page gets layers too, and the front camera starts a move.
        ASSERT_TRUE(v.GetBackLayer(15)->SetImage("TEX"));
        v.GetBackLayer(15)->SetPos(-40, 500, 100);
        CDIBCamera* camera = v.GetCamera();
        camera->ResetMove();
        camera->AddMove(400, 300, 0, 0);
        camera->AddMove(450, 280, 0, 20);
        camera->StartMove(1000);
        for (int i = 0; i < 5; ++i) Frame(v);
        ASSERT_TRUE(camera->IsMoving());
    }

    void Frame(CDIBSnrVVram& v)
    {
        rig_.Frame([&] { v.Move(false); }, [&](CDIBImage* t) { v.Draw(t); });
    }
};

TEST_F(SnrVVramSaveTest, SaveLoadSaveGivesTheSameBytes)
{
    Build(vvram_);
    const std::vector<uint8_t> first = Saved(vvram_);
    // 8 + 256 actions (217 each, tails 8, 4, 12, 68, 0) + 32 layers of 105 + 2 cameras of 168.
    EXPECT_EQ(first.size(), 8u + 256 * 217 + 8 + 4 + 12 + 68 + 32 * 105 + 2 * 168);

    CDIBSnrVVram loaded(rig_.services);
    ASSERT_TRUE(loaded.Initialize());
    CLittleEndianReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Position(), first.size());
    EXPECT_EQ(Saved(loaded), first);
    EXPECT_EQ(loaded.GetFrontPage(), 1u);
    EXPECT_TRUE(loaded.GetAction(4)->IsRainReady());
    EXPECT_NE(loaded.GetAction(5)->GetFire(), nullptr);
    // Both pages show their saved layers at once: the back page's one layer, a picture at depth 100
    // about (-40, 500) that the default camera draws a tenth smaller, towards the centre.
    EXPECT_NE(loaded.GetBackImage()->GetPixels()[520 * 800 + 50], 0u);
    EXPECT_EQ(loaded.GetBackImage()->GetPixels()[400 * 800 + 50], 0u);
}

// A damaged record is refused whole: the compositor it was read into stays as it was.
TEST_F(SnrVVramSaveTest, DamagedRecordsAreRefusedWhole)
{
    Build(vvram_);
    const std::vector<uint8_t> good = Saved(vvram_);
    // Where each part begins.
    std::vector<size_t> action(257), layer(33);
    size_t at = 8;
    for (int n = 1; n <= 256; ++n) {
        action[n] = at;
        at += vvram_.GetAction(n)->SaveSize();
    }
    for (int i = 0; i < 32; ++i) {
        layer[i] = at;
        at += vvram_.GetPageLayer(i / 16, i % 16)->SaveSize();
    }
    const size_t cameras = at;
    const auto put = [](std::vector<uint8_t>& b, size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const size_t param = 9;  // the block's offset in an action record
    const Case cases[] = {
        {"front page 2", [&](auto& b) { put(b, 0, 2); }},
        {"screen action 257", [&](auto& b) { put(b, 4, 257); }},
        {"action type 6", [&](auto& b) { put(b, action[7] + 2, 6); }},
        {"action type -1", [&](auto& b) { put(b, action[7] + 2, 0xFFFFFFFFu); }},
        {"Scroll of 0 points", [&](auto& b) { put(b, action[2] + param + 12, 0); }},
        {"Scroll of 17 points", [&](auto& b) { put(b, action[2] + param + 12, 17); }},
        {"Rain without drops", [&](auto& b) { put(b, action[4] + param + 8, 0); }},
        {"Rain of too many drops", [&](auto& b) { put(b, action[4] + param + 8, 65537); }},
        {"Rain fall time 0", [&](auto& b) { put(b, action[4] + param + 4, 0); }},
        {"Rain sprite without its end", [&](auto& b) { std::memset(b.data() + action[4] + param + 20, 'A', 188); }},
        {"Rain drop name without its end", [&](auto& b) { std::memset(b.data() + action[4] + 217 + 4, 'A', 64); }},
        {"layer action 257", [&](auto& b) { put(b, layer[20] + 65 + 26, 257); }},
        {"layer action -2", [&](auto& b) { put(b, layer[20] + 65 + 26, 0xFFFFFFFEu); }},
        {"layer name without its end", [&](auto& b) { std::memset(b.data() + layer[3] + 1, 'A', 64); }},
        {"camera flag 2", [&](auto& b) { b[cameras + 168] = 2; }},
        {"cut in the actions", [&](auto& b) { b.resize(action[4] + 100); }},
        {"cut in the layers", [&](auto& b) { b.resize(layer[31] + 3); }},
        {"cut in the second camera", [&](auto& b) { b.resize(b.size() - 1); }},
        {"nothing", [&](auto& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        CDIBSnrVVram fresh(rig_.services);
        ASSERT_TRUE(fresh.Initialize());
        const std::vector<uint8_t> before = Saved(fresh);
        CLittleEndianReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(fresh.Load(in)) << c.name;
        EXPECT_EQ(Saved(fresh), before) << c.name << ": something was applied";
        EXPECT_EQ(fresh.GetPage(0)->GetPixels()[0], 0u) << c.name;
    }
    CDIBSnrVVram notMade(rig_.services);
    CLittleEndianReader in(good.data(), good.size());
    EXPECT_FALSE(notMade.Load(in)) << "a compositor that was not initialised";
}

}  // namespace
