// A scene as a scenario builds it, run headless: sixteen layers on a page, an action of each kind,
// a page transition that shows it, a camera move, a second page and a second transition, then the
// game saved and loaded. Every fourth presented frame, and every frame a check looks at, is
// written as PNG into the tests' output folder (snr_scene/); chosen pixels of the frames are
// checked against values worked out by hand (the layers' own pictures, the path of a scroll, the
// fade's rule (from (255 - k) + to k) >> 8), and the loaded game shows the same picture, pixel for
// pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/DIBCamera.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "platform/PngWriter.h"
#include "platform/headless/headless_window.h"
#include "scenario/DIBSnrVVram.h"
#include "support/ArchiveFixture.h"
#include "support/GameInstall.h"
#include "support/LayerRig.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

uint32_t Bg1(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>(x * 255 / 799) << 16 | static_cast<uint32_t>(y * 255 / 599) << 8 | 0x30u;
}

uint32_t Bg2(int x, int y)
{
    return 0xFF200000u | static_cast<uint32_t>(x * 255 / 799) << 8 | static_cast<uint32_t>(y * 255 / 599);
}

uint32_t SquareColour(int k)
{
    return 0xFF000000u | static_cast<uint32_t>(40 + 20 * k) << 16 | 0x8000u | (200 - 15 * k);
}

class SnrScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_.WritePicture("BG1", 800, 600, Bg1);
        rig_.WritePicture("BG2", 800, 600, Bg2);
        rig_.WriteSolid("RED", 40, 40, kRed);
        rig_.WriteSolid("GREEN", 100, 100, kGreen);
        rig_.WritePicture("TEX", 200, 100, [](int x, int y) {
            return 0xC0000000u | static_cast<uint32_t>(x + y) % 256 << 16 | static_cast<uint32_t>(x * 3) % 256;
        });
        rig_.WriteSolid("SKY", 200, 150, 0x600000FFu);
        rig_.WriteSolid("LOGS", 300, 60, 0xFF804020u);
        rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
        for (int k = 0; k < 12; ++k) rig_.WriteSolid("SQ" + std::to_string(k), 30, 30, SquareColour(k));
        folder_ = layer_rig::OutputFolder("snr_scene");
        ASSERT_TRUE(vvram_.Initialize());
    }

    // One frame; every fourth presented frame, and every frame a check looks at, is written out.
    void Frame()
    {
        rig_.Frame([this] { vvram_.Move(false); }, [this](CDIBImage* t) { vvram_.Draw(t); });
        ++frame_;
        if (frame_ % 4 == 0) Dump();
    }

    void Dump()
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.png", frame_);
        const std::vector<uint32_t>& shown = GameInstall::Window().Frame();
        EXPECT_TRUE(platform::WritePng(folder_ + name, shown.data(), 800, 600)) << name;
    }

    uint32_t Shown(int x, int y)
    {
        if (frame_ != dumped_) {
            dumped_ = frame_;
            if (frame_ % 4 != 0) Dump();
        }
        return GameInstall::Window().Frame()[static_cast<size_t>(y) * 800 + x];
    }

    // The actions: 1 Scroll, 2 2DRot, 3 Raster, 4 Rain, 5 Fire.
    void SetUpActions()
    {
        ActionParam scroll;
        scroll.SetType(ActionParam::kScroll);
        scroll.SetI32(ActionParam::kScrollDuration, 2000);
        scroll.SetU8(ActionParam::kScrollLoop, 1);
        scroll.SetI32(ActionParam::kScrollCount, 2);
        scroll.SetScrollPoint(0, 100, 100, 0);
        scroll.SetScrollPoint(1, 700, 100, 0);
        ASSERT_TRUE(vvram_.GetAction(1)->Setup(scroll));
        ActionParam rot;
        rot.SetType(ActionParam::kRot2D);
        rot.SetI32(ActionParam::kRotPeriod, 2000);
        ASSERT_TRUE(vvram_.GetAction(2)->Setup(rot));
        ActionParam raster;
        raster.SetType(ActionParam::kRaster);
        raster.SetI32(ActionParam::kRasterPeriod, 300);
        raster.SetI32(ActionParam::kRasterAmplitude, 8);
        ASSERT_TRUE(vvram_.GetAction(3)->Setup(raster));
        ActionParam rain;
        rain.SetType(ActionParam::kRain);
        rain.SetI32(ActionParam::kRainFallTime, 1500);
        rain.SetI32(ActionParam::kRainCount, 60);
        rain.SetI32(ActionParam::kRainSway, 8);
        rain.SetRainSprite("DROP");
        ASSERT_TRUE(vvram_.GetAction(4)->Setup(rain));
        ActionParam fire;
        fire.SetType(ActionParam::kFire);
        fire.SetI32(ActionParam::kFireSeedBase, 10000);
        fire.SetI32(ActionParam::kFireSeedCentre, 400);
        fire.SetI32(ActionParam::kFireSeedSpread, 800);
        fire.SetI32(ActionParam::kFireFront, 1);
        ASSERT_TRUE(vvram_.GetAction(5)->Setup(fire));
    }

    // A layer of the back page.
    void Layer(int i, const char* image, int x, int y, int z, int action, bool blend, bool camera)
    {
        CDIBSnrLayer* l = vvram_.GetBackLayer(i);
        ASSERT_TRUE(l->SetImage(image)) << image;
        l->SetPos(x, y, z);
        l->SetAction(action);
        l->SetBlend(blend);
        l->SetCameraState(camera, false, 1.0f, 1.0f);
    }

    // The bounding box of the pixels of one colour in the shown frame: left, right.
    std::pair<int, int> Columns(uint32_t colour)
    {
        int left = 800, right = -1;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (Shown(x, y) != colour) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return {left, right};
    }

    // The fade's pixel at step k as the window shows it: (from (255 - k) + to k) >> 8 in each
    // colour byte; a window shows no alpha.
    static uint32_t Faded(uint32_t from, uint32_t to, uint32_t k)
    {
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
            out |= ((((from >> sh) & 0xFFu) * (255 - k) + ((to >> sh) & 0xFFu) * k) >> 8) << sh;
        }
        return out | 0xFF000000u;
    }

    layer_rig::LayerRig rig_;
    CDIBSnrVVram vvram_{rig_.services};
    std::string folder_;
    int frame_ = 0;
    int dumped_ = -1;
};

TEST_F(SnrScene, LayersMoveTransitionsCrossAndTheSaveReloadsTheSamePicture)
{
    SetUpActions();
    // Page 1: a background, a scrolling, a turning, a waving, a raining and a burning layer, and ten
    // squares at growing depths that the camera moves.
    Layer(0, "BG1", 0, 0, 0, 0, false, false);
    Layer(1, "RED", 0, 0, 0, 1, false, false);
    Layer(2, "GREEN", 300, 250, 0, 2, false, false);
    Layer(3, "TEX", 450, 350, 0, 3, true, false);
    Layer(4, "SKY", 20, 420, 0, 4, true, false);
    Layer(5, "LOGS", 480, 500, 0, 5, false, false);
    for (int k = 0; k < 10; ++k) {
        Layer(6 + k, ("SQ" + std::to_string(k)).c_str(), 60 + 70 * k, 200 + 10 * k, 40 * k, 0, false, true);
    }
    Frame();
    EXPECT_TRUE(vvram_.WasRedrawn(1));
    EXPECT_EQ(vvram_.GetBackImage()->GetPixels()[10 * 800 + 790], Bg1(790, 10));

    // The transition from the empty page 0 to page 1; the actions start with it.
    for (int n = 1; n <= 5; ++n) vvram_.GetAction(n)->Play();
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = 300;
    vvram_.GetOverlap()->InitEffect(vvram_.GetImage(), vvram_.GetBackImage(), fade);
    int flipAt = 0;
    for (int i = 1; i <= 11; ++i) {
        Frame();
        if (i == 5) {
            // elapsed 150 of 300: k = 150 * 255 / 300 = 127.
            EXPECT_EQ(Shown(790, 10), Faded(0, Bg1(790, 10), 127));
        }
        if (flipAt == 0 && vvram_.GetFrontPage() == 1) flipAt = i;
    }
    EXPECT_EQ(flipAt, 11);
    EXPECT_EQ(Shown(790, 10), Bg1(790, 10));

    // The scroll: at frame f of the actions (played before the first Move), elapsed 30 f ms of a
    // 2000 ms path from (100, 100) to (700, 100); the square's left edge is at 100 + 600 t.
    const int played = frame_ - 1;  // actions moved in every frame since Play
    for (int i = 0; i < 8; ++i) {
        Frame();
        const int elapsed = 30 * (played + 1 + i) % 2000;
        const int x = 100 + 600 * elapsed / 2000;
        EXPECT_EQ(Shown(x + 1, 120), kRed) << "frame " << frame_;
        EXPECT_EQ(Shown(x + 38, 120), kRed) << "frame " << frame_;
        EXPECT_EQ(Shown(x - 3, 120), Bg1(x - 3, 120)) << "frame " << frame_;
    }

    // The camera of the shown page pans to the right: the squares drawn through it move left.
    const std::pair<int, int> before = Columns(SquareColour(0));
    ASSERT_LT(before.first, before.second);
    CDIBCamera* camera = vvram_.GetCamera();
    camera->ResetMove();
    camera->AddMove(400, 300, 0, 0);
    camera->AddMove(480, 300, 0, 0);
    camera->StartMove(600);
    while (camera->IsMoving()) Frame();
    Frame();
    const std::pair<int, int> after = Columns(SquareColour(0));
    EXPECT_LT(after.first, before.first - 20);
    EXPECT_EQ(Shown(790, 10), Bg1(790, 10)) << "layers without camera stay";

    // The turning square at 45 degrees (elapsed 250 of 2000) is a diamond about (350, 300): above
    // the square's top edge near its middle, clear of its upright corner.
    while ((30 * (frame_ - 1)) % 2000 != 220) Frame();
    Frame();
    ASSERT_EQ(vvram_.GetAction(2)->GetElapsed(), 250);
    EXPECT_EQ(Shown(350, 235), kGreen);
    EXPECT_NE(Shown(305, 255), kGreen);
    EXPECT_EQ(Shown(350, 300), kGreen);

    // Page 0, drawn without the random kinds, then the transition to it.
    Layer(0, "BG2", 0, 0, 0, 0, false, false);
    Layer(1, "RED", 0, 0, 0, 1, false, false);
    Layer(2, "GREEN", 300, 250, 0, 2, false, false);
    Layer(3, "TEX", 450, 350, 0, 3, true, false);
    for (int k = 0; k < 12; ++k) {
        Layer(4 + k, ("SQ" + std::to_string(k)).c_str(), 40 + 62 * k, 480 - 8 * k, 30 * k, 0, k % 2 == 0, true);
    }
    Frame();
    vvram_.GetOverlap()->InitEffect(vvram_.GetImage(), vvram_.GetBackImage(), fade);
    for (int i = 1; i <= 11; ++i) {
        Frame();
        if (i == 5) {
            EXPECT_EQ(Shown(790, 10), Faded(Bg1(790, 10), Bg2(790, 10), 127));
        }
    }
    EXPECT_EQ(vvram_.GetFrontPage(), 0u);
    EXPECT_EQ(Shown(790, 10), Bg2(790, 10));
    EXPECT_FALSE(vvram_.GetPageLayer(1, 4)->GetProp().image) << "the raining layer went with its page";
    for (int i = 0; i < 3; ++i) Frame();

    // The game is saved and loaded into a new compositor: the same picture, pixel for pixel.
    std::vector<uint8_t> saved(vvram_.SaveSize());
    CLittleEndianWriter out(saved.data(), saved.size());
    ASSERT_TRUE(vvram_.Save(out));
    CDIBSnrVVram loaded(rig_.services);
    ASSERT_TRUE(loaded.Initialize());
    CLittleEndianReader in(saved.data(), saved.size());
    ASSERT_TRUE(loaded.Load(in));
    CDIBImage a, b;
    ASSERT_TRUE(a.Create(800, 600));
    ASSERT_TRUE(b.Create(800, 600));
    vvram_.Blt(&a);
    loaded.Blt(&b);
    ASSERT_TRUE(layer_rig::WriteFrame(folder_, "saved.png", a));
    ASSERT_TRUE(layer_rig::WriteFrame(folder_, "loaded.png", b));
    for (int i = 0; i < 800 * 600; ++i) {
        ASSERT_EQ(a.GetPixels()[i], b.GetPixels()[i]) << "at (" << i % 800 << ", " << i / 800 << ")";
    }
    // The frames were written.
    EXPECT_FALSE(archive_fixture::ReadBytes(folder_ + "/frame-004.png").empty());
}

}  // namespace
