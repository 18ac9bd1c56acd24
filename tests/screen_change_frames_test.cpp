// Screen changes as the player sees them: the screen manager runs a change of each basic kind and a
// two-stage fade between a red and a blue screen, the back buffer is presented every frame into the
// headless window, and the frames it keeps (and dumps as PNG) show the pictures crossing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "graphics/ScreenSurface.h"
#include "platform/headless/headless_window.h"
#include "screens/DIBBaseScreen.h"
#include "screens/RootFlow.h"
#include "support/ArchiveFixture.h"
#include "support/FakeScreenServices.h"
#include "support/GameInstall.h"
#include "tools/PxfEncode.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class ColourScreen : public CDIBBaseScreen {
public:
    ColourScreen(ScreenServices& services, uint32_t colour) : CDIBBaseScreen(services, nullptr), mColour(colour) {}
    void Draw(CDIBImage* target) override { target->FillFull(mColour); }
    void CopyImage(CDIBImage* target) override { target->FillFull(mColour); }

private:
    uint32_t mColour;
};

// A picture of 800x600 whose blue byte grows from left to right (a rule image), or a disc in the
// middle (a wipe mask).
std::string Pxf(bool disc)
{
    std::vector<uint32_t> px(800 * 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            uint32_t v;
            if (disc) {
                int dx = x - 400, dy = y - 300;
                v = dx * dx + dy * dy < 200 * 200 ? 255u : 0u;
            } else {
                v = static_cast<uint32_t>(x * 255 / 799);
            }
            px[y * 800 + x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    }
    std::string out, error;
    EXPECT_TRUE(PxfEncode(px.data(), 800, 600, 0, {SprtInfo{0, 0, 800, 600, 0, 0}}, 4, out, error)) << error;
    return out;
}

class ScreenChangeFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive_fixture::MakeDir(mInstall.native() + "/frames");
        mInstall.WriteFile("PXF/RULE.PXF", Pxf(false));
        mInstall.WriteFile("PXF/MASK.PXF", Pxf(true));
        Window().SetDumpFolder(mInstall.native() + "/frames");
        ASSERT_TRUE(mFlow.Initialize());
    }

    void TearDown() override { mFlow.Release(); }

    static platform::HeadlessWindow& Window() { return GameInstall::Window(); }

    // One frame as the main window runs it: new marks, move, draw into the back buffer, present.
    void Frame()
    {
        CScreenSurface* s = &mFake.backBuffer;
        s->NextFrame(30);
        mFlow.Move();
        mFlow.Draw(s->GetImage());
        s->Present();
    }

    // Runs the change to its end; returns the presented frames, colour only.
    std::vector<std::vector<uint32_t>> Run()
    {
        std::vector<std::vector<uint32_t>> frames;
        for (int i = 0; i < 200 && mFlow.IsChanging(); ++i) {
            Frame();
            frames.push_back(Window().Frame());
        }
        return frames;
    }

    static int Count(const std::vector<uint32_t>& f, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : f) n += p == colour;
        return n;
    }

    // A screen of one colour for the change.
    std::unique_ptr<CDIBBaseScreen> Screen(uint32_t colour)
    {
        return std::make_unique<ColourScreen>(mFake.services, colour);
    }

    fake_services::FakeScreenServices mFake;
    const GameInstall& mInstall = mFake.install;
    CRootFlow& mFlow = mFake.flow;
};

TEST_F(ScreenChangeFrames, EachBasicKindCrossesFromTheOldPictureToTheNew)
{
    ASSERT_TRUE(mFlow.ChangeScreen(nullptr, nullptr, nullptr, Screen(kRed), false));
    Run();
    ASSERT_EQ(Count(Window().Frame(), kRed), 800 * 600);

    struct Case {
        const char* name;
        OverlapParam param;
        bool mixedColours;  // a frame on the way has colours that are neither picture's
    };
    std::vector<Case> cases;
    OverlapParam p;
    p.type = kOverlapBlt;
    p.timed.duration = 90;
    cases.push_back({"blt", p, false});
    p = OverlapParam();
    p.type = kOverlapFade;
    p.timed.duration = 300;
    cases.push_back({"fade", p, true});
    p = OverlapParam();
    p.type = kOverlapAlpha;
    p.alpha.duration = 300;
    p.alpha.mode = 1;
    std::strcpy(p.alpha.rule, "RULE");
    cases.push_back({"alpha rule", p, false});
    p = OverlapParam();
    p.type = kOverlapWipe;
    p.wipe.duration = 300;
    p.wipe.mode = 0;
    std::strcpy(p.wipe.mask, "MASK");
    cases.push_back({"wipe", p, false});

    uint32_t from = kRed, to = kBlue;
    for (const Case& c : cases) {
        ASSERT_TRUE(mFlow.ChangeScreen(&c.param, nullptr, nullptr, Screen(to), false)) << c.name;
        std::vector<std::vector<uint32_t>> frames = Run();
        ASSERT_GE(frames.size(), 2u) << c.name;
        EXPECT_EQ(Count(frames.back(), to), 800 * 600) << c.name << ": ends on the new picture";
        if (c.param.type != kOverlapBlt) {
            const std::vector<uint32_t>& mid = frames[frames.size() / 2];
            if (c.mixedColours) {
                EXPECT_EQ(Count(mid, from) + Count(mid, to), 0) << c.name << ": every pixel between the two";
            } else {
                EXPECT_GT(Count(mid, from), 0) << c.name;
                EXPECT_GT(Count(mid, to), 0) << c.name;
            }
        }
        std::swap(from, to);
    }
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty()) << "the rule image and the mask were read";
    // Every presented frame was dumped.
    char name[64];
    std::snprintf(name, sizeof name, "/frames/frame-%06d.png", Window().PresentCount());
    EXPECT_FALSE(archive_fixture::ReadBytes(mInstall.native() + name).empty());
}

// The other eleven kinds: each runs to its end on the new picture, and on its way shows a frame
// that is neither picture.
TEST_F(ScreenChangeFrames, EveryOtherKindRunsToItsEnd)
{
    // The lens-flare sheet (the flash picture and eleven flares) and the film's overlay and scratches.
    std::vector<uint32_t> sheet(1240 * 600, 0x80FFFFE0u);
    std::vector<SprtInfo> flareCells{SprtInfo{0, 0, 800, 600, 0, 0}};
    for (int i = 1; i < 12; ++i)
        flareCells.push_back(SprtInfo{static_cast<int16_t>(800 + (i - 1) * 40), 0, 40, 40, 0, 0});
    std::string out, error;
    ASSERT_TRUE(PxfEncode(sheet.data(), 1240, 600, 0, flareCells, 4, out, error)) << error;
    mInstall.WriteFile("PXF/FLARE.PXF", out);
    std::vector<uint32_t> film(800 * 600, 0x40302010u);
    ASSERT_TRUE(PxfEncode(film.data(), 800, 600, 0, {SprtInfo{0, 0, 800, 600, 0, 0}}, 4, out, error)) << error;
    mInstall.WriteFile("PXF/FILMO.PXF", out);
    std::vector<uint32_t> scratch(96 * 600, 0xC0FFFFFFu);
    ASSERT_TRUE(PxfEncode(
        scratch.data(), 96, 600, 0,
        {SprtInfo{0, 0, 32, 600, 0, 0}, SprtInfo{32, 0, 32, 600, 0, 0}, SprtInfo{64, 0, 32, 600, 0, 0}}, 4, out, error))
        << error;
    mInstall.WriteFile("PXF/FILMS.PXF", out);

    ASSERT_TRUE(mFlow.ChangeScreen(nullptr, nullptr, nullptr, Screen(kRed), false));
    Run();
    uint32_t from = kRed, to = kBlue;
    for (int kind = kOverlapRotate; kind <= kOverlapBlur; ++kind) {
        OverlapParam p;
        p.type = kind;
        if (kind == kOverlapFilm) {
            std::strcpy(p.film.overlay, "FILMO");
            std::strcpy(p.film.scratch, "FILMS");
            p.film.fadeIn = 200;
            p.film.hold = 200;
            p.film.fadeOut = 200;
        } else if (kind == kOverlapLensFlare) {
            p.lensFlare.duration = 600;
            std::strcpy(p.lensFlare.sprite, "FLARE");
            p.lensFlare.start = 0;
            p.lensFlare.end = 600;
        } else if (kind == kOverlapBound) {
            p.bound.duration = 600;
            p.bound.count = 2;
            p.bound.dx = 0;
            p.bound.dy = 100;
        } else {
            p.moded.duration = 600;
        }
        ASSERT_TRUE(mFlow.ChangeScreen(&p, nullptr, nullptr, Screen(to), false)) << kind;
        std::vector<std::vector<uint32_t>> frames = Run();
        ASSERT_GE(frames.size(), 3u) << "kind " << kind;
        EXPECT_EQ(Count(frames.back(), to), 800 * 600) << "kind " << kind << " ends on the new picture";
        bool between = false;
        for (const auto& f : frames) between = between || (Count(f, from) != 800 * 600 && Count(f, to) != 800 * 600);
        EXPECT_TRUE(between) << "kind " << kind << " shows its effect on the way";
        std::swap(from, to);
    }
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty()) << "every picture was read";
}

TEST_F(ScreenChangeFrames, TwoStageFadeGoesThroughBlack)
{
    ASSERT_TRUE(mFlow.ChangeScreen(nullptr, nullptr, nullptr, Screen(kRed), false));
    Run();
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = 150;
    ASSERT_TRUE(mFlow.ChangeScreen(&fade, &fade, nullptr, Screen(kBlue), false));
    std::vector<std::vector<uint32_t>> frames = Run();
    bool black = false, redder = false, bluer = false;
    for (const auto& f : frames) {
        uint32_t p = f[400 * 300] & 0x00FFFFFFu;
        black = black || p == 0;
        uint32_t r = (p >> 16) & 0xFF, b = p & 0xFF;
        redder = redder || (r > 0 && r < 255 && b == 0);
        bluer = bluer || (b > 0 && b < 255 && r == 0);
    }
    EXPECT_TRUE(redder) << "the red picture darkens";
    EXPECT_TRUE(black) << "black between the stages";
    EXPECT_TRUE(bluer) << "the blue picture comes up from black";
    EXPECT_EQ(Count(frames.back(), kBlue), 800 * 600);
}

}  // namespace
