// The layers of the compositor: their setters and defaults, how they draw (which blit, the 1:1
// shortcut, actions), when they are dirty, and their save records byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DIBCamera.h"
#include "graphics/DIBImage.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrLayer.h"
#include "support/LayerRig.h"

namespace {

std::string ToHex(const uint8_t* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// A half-transparent picture in varied colours: no pixel takes a shortcut of the blend.
uint32_t Texture(int x, int y)
{
    return 0x80000000u | (static_cast<uint32_t>(x * 37 + y * 11) & 0xFFu) << 16 |
           (static_cast<uint32_t>(x * 5 + y * 71) & 0xFFu) << 8 | (static_cast<uint32_t>(x * y + 3) & 0xFFu);
}

class SnrLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto& a : actions_) a = std::make_unique<CDIBSnrAction>(&rig_.services);
        ASSERT_TRUE(page_.Create(800, 600));
        ASSERT_TRUE(camera_.Initialize());
        rig_.WritePicture("TEX", 200, 100, Texture);
        rig_.WriteSolid("RED", 4, 4, 0xFFFF0000u);
    }

    std::unique_ptr<CDIBSnrLayer> Layer()
    {
        auto layer = std::make_unique<CDIBSnrLayer>(&rig_.services, &actions_);
        EXPECT_TRUE(layer->Initialize());
        return layer;
    }

    std::vector<uint8_t> Saved(const CDIBSnrLayer& layer)
    {
        std::vector<uint8_t> out(layer.SaveSize());
        CLittleEndianWriter w(out.data(), out.size());
        EXPECT_TRUE(layer.Save(w));
        EXPECT_EQ(w.Position(), out.size());
        return out;
    }

    layer_rig::LayerRig rig_;
    SnrActionTable actions_;
    CDIBImage page_;
    CDIBCamera camera_;
};

TEST_F(SnrLayerTest, SetColorClampsEachChannel)
{
    struct Case {
        int32_t a, r, g, b;
        uint32_t colour;
    };
    const Case cases[] = {
        {300, -5, 128, 255, 0xFF0080FFu},
        {0, 0, 0, 0, 0x00000000u},
        {-1, 256, 255, 1000, 0x00FFFFFFu},
        {128, 64, 32, 16, 0x80402010u},
        {INT32_MIN, INT32_MAX, 1, 254, 0x00FF01FEu},
    };
    auto layer = Layer();
    for (const Case& c : cases) {
        layer->Move();
        ASSERT_FALSE(layer->IsUpdate());
        layer->SetColor(c.a, c.r, c.g, c.b);
        EXPECT_EQ(layer->GetProp().color, c.colour) << c.a << " " << c.r << " " << c.g << " " << c.b;
        EXPECT_TRUE(layer->IsUpdate());
    }
}

TEST_F(SnrLayerTest, ConstructionIsZeroAndInitializeGivesTheDefaults)
{
    CDIBSnrLayer made(&rig_.services, &actions_);
    const SnrLayerProp& z = made.GetProp();
    EXPECT_EQ(z.color, 0u);
    EXPECT_EQ(z.blend, 0);
    EXPECT_EQ(z.camera, 0);
    EXPECT_EQ(z.xyRate, 0.0f);

    auto layer = Layer();
    layer->SetPos(1, 2, 3);
    layer->SetAction(7);
    ASSERT_TRUE(layer->SetImage("RED"));
    layer->SetDefaultProp();
    const SnrLayerProp& p = layer->GetProp();
    EXPECT_FALSE(p.image);
    EXPECT_EQ(p.dirty, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.color, 0xFFFFFFFFu);
    EXPECT_EQ(p.blend, 1);
    EXPECT_EQ(p.anti, 0);
    EXPECT_EQ(p.action, 0);
    EXPECT_EQ(p.camera, 1);
    EXPECT_EQ(p.billboard, 0);
    EXPECT_EQ(p.xyRate, 1.0f);
    EXPECT_EQ(p.wRate, 1.0f);
    EXPECT_STREQ(layer->GetImageName(), "");
}

// Every setter marks the layer; a Move without movie or updating action cleans it again.
TEST_F(SnrLayerTest, SettersMarkTheLayerUntilTheNextMove)
{
    auto layer = Layer();
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"image", [&] { layer->SetImage("RED"); }},
        {"no image", [&] { layer->SetImage(nullptr); }},
        {"pos", [&] { layer->SetPos(10, 20, 0); }},
        {"size", [&] { layer->SetBaseSize(5, 6); }},
        {"colour", [&] { layer->SetColor(1, 2, 3, 4); }},
        {"blend", [&] { layer->SetBlend(false); }},
        {"anti", [&] { layer->SetAnti(true); }},
        {"action", [&] { layer->SetAction(2); }},
        {"camera", [&] { layer->SetCameraState(false, true, 0.5f, 2.0f); }},
    };
    for (const auto& s : setters) {
        layer->Move();
        ASSERT_FALSE(layer->IsUpdate()) << s.first;
        s.second();
        EXPECT_TRUE(layer->IsUpdate()) << s.first;
    }
    layer->Move();
    EXPECT_FALSE(layer->IsUpdate());
}

TEST_F(SnrLayerTest, ActionNumbersOutsideTheTableNameNone)
{
    auto layer = Layer();
    const int32_t cases[][2] = {{0, 0}, {1, 1}, {256, 256}, {257, 0}, {-1, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases) {
        layer->SetAction(c[0]);
        EXPECT_EQ(layer->GetProp().action, c[1]) << c[0];
    }
}

// A name that yields no image leaves the layer empty and not dirty, and it draws nothing (not the
// image it showed before).
TEST_F(SnrLayerTest, UnreadableImageLeavesTheLayerEmpty)
{
    auto layer = Layer();
    ASSERT_TRUE(layer->SetImage("RED"));
    layer->Move();
    EXPECT_FALSE(layer->SetImage("MISSING"));
    EXPECT_FALSE(layer->GetProp().image);
    EXPECT_FALSE(layer->IsUpdate());
    page_.FillFull(0x01020304u);
    layer->Draw(&page_, &camera_);
    for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(page_.GetPixels()[i], 0x01020304u) << i;
}

// An image without pixels (a movie that never had a frame) is no image a quad can draw from.
TEST_F(SnrLayerTest, ImageWithoutPixelsIsRefused)
{
    rig_.fake.images.SetMovieImageFactory(
        [](const char*) -> std::unique_ptr<CDIBImage> { return std::make_unique<layer_rig::FakeMovie>(); });
    auto layer = Layer();
    ASSERT_TRUE(layer->SetImage("RED"));
    EXPECT_FALSE(layer->SetImage("BLANK.MPG"));
    EXPECT_FALSE(layer->GetProp().image);
    EXPECT_EQ(layer->GetMovie(), nullptr);
    page_.FillFull(0x01020304u);
    layer->Draw(&page_, &camera_);
    EXPECT_EQ(page_.GetPixels()[0], 0x01020304u);
}

TEST_F(SnrLayerTest, LayerWithoutImageDrawsNothingAlsoWithAnAction)
{
    ActionParam rot;
    rot.SetType(ActionParam::kRot2D);
    rot.SetI32(ActionParam::kRotPeriod, 1000);
    ASSERT_TRUE(actions_[0]->Setup(rot));
    auto layer = Layer();
    layer->SetAction(1);
    page_.FillFull(0x01020304u);
    layer->Draw(&page_, nullptr);
    for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(page_.GetPixels()[i], 0x01020304u) << i;
}

// An unscaled layer of a 200 x 100 image at (10, 20) is the quad (10, 20)..(209, 119) over the
// whole image: through the default camera it takes the 1:1 shortcut, so smoothing plays no part
// and the page holds exactly what a rectangle blend gives.
TEST_F(SnrLayerTest, UnscaledLayerTakesTheOneToOnePath)
{
    CDIBImage expected;
    ASSERT_TRUE(expected.Create(800, 600));
    expected.FillFull(0xFF336699u);
    CDIBImage tex;
    ASSERT_TRUE(tex.Create(200, 100));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) tex.GetPixels()[y * 200 + x] = Texture(x, y);
    }
    tex.BltBlend(&expected, 10, 20, 0, 0, 200, 100, 0xFFFFFFFFu);

    for (CDIBCamera* camera : {static_cast<CDIBCamera*>(nullptr), &camera_}) {
        auto layer = Layer();
        ASSERT_TRUE(layer->SetImage("TEX"));
        layer->SetPos(10, 20, 0);
        layer->SetAnti(true);
        page_.FillFull(0xFF336699u);
        layer->Draw(&page_, camera);
        ASSERT_EQ(std::memcmp(page_.GetPixels(), expected.GetPixels(), 800 * 600 * 4), 0)
            << (camera ? "through the camera" : "without camera");
    }
}

// Which blit draws an opaque layer: copied when unmodulated (the texel's alpha kept), opaque and
// modulated otherwise; smoothing plays no part without blend.
TEST_F(SnrLayerTest, OpaqueLayersCopyOrModulate)
{
    rig_.WriteSolid("PALE", 8, 8, 0x40112233u);
    struct Case {
        const char* name;
        int32_t a, r, g, b;
        uint32_t pixel;
    };
    // MulColor by hand: each channel times the colour byte over 255, truncated; alpha made opaque
    // when the colour is white, kept otherwise.
    const Case cases[] = {
        {"white copies", 255, 255, 255, 255, 0x40112233u},
        {"half-transparent white is opaque", 128, 255, 255, 255, 0xFF112233u},
        {"grey modulates", 255, 128, 128, 128, 0x40081119u},
    };
    for (const Case& c : cases) {
        for (bool anti : {false, true}) {
            auto layer = Layer();
            ASSERT_TRUE(layer->SetImage("PALE"));
            layer->SetBlend(false);
            layer->SetAnti(anti);
            layer->SetBaseSize(16, 16);
            layer->SetColor(c.a, c.r, c.g, c.b);
            page_.FillFull(0);
            layer->Draw(&page_, nullptr);
            EXPECT_EQ(page_.GetPixels()[5 * 800 + 7], c.pixel) << c.name << (anti ? " anti" : "");
            EXPECT_EQ(page_.GetPixels()[16 * 800 + 16], 0u) << c.name << ": beyond the drawn size";
        }
    }
}

TEST_F(SnrLayerTest, MovieLayerIsDirtyAfterEveryMove)
{
    auto layer = Layer();
    ASSERT_TRUE(layer->SetImage("OP.MPG"));
    ASSERT_EQ(layer_rig::Movies().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        layer->Move();
        EXPECT_TRUE(layer->IsUpdate());
        layer_rig::Movies()[0]->ResetMove();
    }
    EXPECT_EQ(layer_rig::Movies()[0]->steps, 3);
    EXPECT_EQ(layer_rig::Movies()[0]->played, 3 * rig_.fake.clock.tick);
}

// The two forms of the record, against bytes packed by Python's struct module:
// struct.pack('<B', dirty) + name.ljust(64, b'\0') [+ struct.pack('<fB', rate, paused)]
//   + struct.pack('<iiiiiIBBiBBff', x, y, z, bw, bh, colour, blend, anti, action, camera, bill, xy, w)
TEST_F(SnrLayerTest, RecordsHaveTheirExactBytes)
{
    rig_.WriteSolid("BG01", 4, 4, 0xFF000000u);
    auto still = Layer();
    ASSERT_TRUE(still->SetImage("BG01"));
    still->SetPos(10, -20, 30);
    still->SetColor(0x80, 0xFF, 0, 0);
    still->SetAction(3);
    still->SetCameraState(true, false, 0.5f, 1.25f);
    const std::vector<uint8_t> a = Saved(*still);
    ASSERT_EQ(a.size(), 105u);
    EXPECT_EQ(ToHex(a.data(), a.size()),
              "014247303100000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000a000000ecffffff1e00000000000000000000000000ff800100030000000100"
              "0000003f0000a03f");

    auto movie = Layer();
    ASSERT_TRUE(movie->SetImage("OP.MPG"));
    ASSERT_TRUE(layer_rig::Movies().back()->SetRate(1.5f));
    layer_rig::Movies().back()->SetPause(true);
    movie->SetPos(-1, 2, -3);
    movie->SetBaseSize(320, 240);
    movie->SetBlend(false);
    movie->SetAnti(true);
    movie->SetCameraState(false, true, 1.0f, 0.75f);
    movie->Move();  // dirty 0 is kept only when nothing animates: a movie is dirty after Move
    std::vector<uint8_t> m = Saved(*movie);
    ASSERT_EQ(m.size(), 110u);
    m[0] = 0;  // compare the rest with a clean layer's record
    EXPECT_EQ(ToHex(m.data(), m.size()),
              "004f502e4d50470000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000c03f01ffffffff02000000fdffffff40010000f0000000ffffffff0001"
              "0000000000010000803f0000403f");
}

// A record goes back into a fresh layer and comes out the same; the movie gets its rate before
// its pause. A movie name that yields no movie consumes its movie fields all the same.
TEST_F(SnrLayerTest, RecordsLoadBackAndStayInStep)
{
    auto movie = Layer();
    ASSERT_TRUE(movie->SetImage("OP.MPG"));
    layer_rig::Movies().back()->SetRate(2.0f);
    layer_rig::Movies().back()->SetPause(true);
    movie->SetPos(5, 6, 7);
    const std::vector<uint8_t> bytes = Saved(*movie);
    movie.reset();

    auto copy = Layer();
    CLittleEndianReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(copy->Load(in));
    EXPECT_EQ(in.Position(), 110u);
    ASSERT_NE(copy->GetMovie(), nullptr);
    const std::vector<std::string> calls = layer_rig::Movies().back()->calls;
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "SetRate");
    EXPECT_EQ(calls.back(), "SetPause 1");
    EXPECT_EQ(Saved(*copy), bytes);

    // Without a movie factory the name yields nothing: the layer is empty, the error shown.
    rig_.fake.images.Release();
    rig_.fake.images.SetMovieImageFactory(nullptr);
    auto empty = Layer();
    CLittleEndianReader again(bytes.data(), bytes.size());
    ASSERT_TRUE(empty->Load(again));
    EXPECT_EQ(again.Position(), 110u);
    EXPECT_FALSE(empty->GetProp().image);
    EXPECT_EQ(empty->GetProp().x, 5);
    ASSERT_FALSE(rig_.fake.errors.texts.empty());
    EXPECT_NE(rig_.fake.errors.texts.back().find("OP.MPG"), std::string::npos);
}

TEST_F(SnrLayerTest, DamagedLayerRecordsAreRefused)
{
    auto layer = Layer();
    ASSERT_TRUE(layer->SetImage("RED"));
    const std::vector<uint8_t> good = Saved(*layer);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const auto putI32 = [](std::vector<uint8_t>& b, size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const Case cases[] = {
        {"short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"name without its end", [](std::vector<uint8_t>& b) { std::memset(b.data() + 1, 'A', 64); }},
        {"action 257", [&](std::vector<uint8_t>& b) { putI32(b, 65 + 26, 257); }},
        {"action -1", [&](std::vector<uint8_t>& b) { putI32(b, 65 + 26, 0xFFFFFFFFu); }},
        {"xyRate NaN", [&](std::vector<uint8_t>& b) { putI32(b, 65 + 32, 0x7FC00000u); }},
        {"wRate infinite", [&](std::vector<uint8_t>& b) { putI32(b, 65 + 36, 0x7F800000u); }},
        {"a movie name without room for its fields",
         [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 1, "A.MPG", 6); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        auto fresh = Layer();
        fresh->SetPos(1, 1, 1);
        CLittleEndianReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(fresh->Load(in)) << c.name;
        EXPECT_FALSE(fresh->GetProp().image) << c.name;
        EXPECT_EQ(fresh->GetProp().x, 1) << c.name << ": nothing applied";
    }
}

}  // namespace
