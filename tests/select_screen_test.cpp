// The selection screen over the scenario's picture, pushed on the screen stack and answered by
// scripted input: a decided button's id into the result variable and the return, the cancel keys'
// -1, blocks out of range, an item numbered outside the choice, a disabled item, the background.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "platform/Encoding.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBSelectScreen.h"
#include "screens/RootFlow.h"
#include "support/ControlFixture.h"

namespace {

using ctrl_fixture::Held;

constexpr uint32_t kBelowColour = 0xFF204060u;
constexpr int kW = 80, kH = 30;
constexpr int kResultVar = 1500;
// Cell c of the parts sheet is grey c * 10.
uint32_t CellColour(int c) { return 0xFF000000u | static_cast<uint32_t>(c * 10) * 0x010101u; }

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// The scenario screen below the choice.
class Below : public CDIBBaseScreen {
public:
    explicit Below(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    void Move() override {}
    void Update() override {}
    void Draw(CDIBImage* target) override { target->FillFull(kBelowColour); }
    void CopyImage(CDIBImage* target) override { target->FillFull(kBelowColour); }
};

class SelectScreenTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ctrl_fixture::ControlTest::SetUp();
        std::vector<SprtInfo> cells;
        for (int c = 0; c < 10; ++c) cells.push_back(SprtInfo{static_cast<int16_t>(c * kW), 0, kW, kH, 0, 0});
        PutSheet("SELP", 10 * kW, kH, cells, [](int x, int) { return CellColour(x / kW); });
        // Region i under item i's place (100, 100 + 100 i).
        PutHitMap("SELC", [](int x, int y) -> uint8_t {
            if (x < 100 || x >= 100 + kW) return 255;
            for (int i = 0; i < 5; ++i) {
                if (y >= 100 + 100 * i && y < 100 + 100 * i + kH) return static_cast<uint8_t>(i);
            }
            return 255;
        });
        ASSERT_TRUE(mFake.flow.Initialize());
        auto below = std::make_unique<Below>(mServices);
        mBelow = below.get();
        OverlapParam cut;
        cut.type = kOverlapBlt;
        cut.timed.duration = 1;
        ASSERT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(below), false));
        while (mFake.flow.IsChanging()) Step();
    }
    void TearDown() override { mFake.flow.Release(); }

    // Item record n: hit number hitNo at (100, 100 + 100 hitNo), cells 1..5 (disabled: cell 4).
    void DefineItem(int n, int32_t hitNo, bool enable = true)
    {
        SelItemInfo& item = mFake.game.selItem[n];
        std::strcpy(item.parts, "SELP");
        std::strcpy(item.hitMap, "SELC");
        for (int k = 0; k < 5; ++k) item.cells[k] = k + 1;
        item.hitNo = hitNo;
        item.x = 100;
        item.y = 100 + 100 * hitNo;
        item.enable = enable ? 1 : 0;
        for (int& j : item.jump) j = -1;
    }

    SelectScreenParam Param(std::vector<int32_t> items, const char* background = "")
    {
        SelectScreenParam p;
        p.resultVar = kResultVar;
        std::strcpy(p.background, background);
        p.count = static_cast<int32_t>(items.size());
        for (size_t i = 0; i < items.size(); ++i) p.itemIds[i] = items[i];
        return p;
    }

    // Makes the choice over the screen below and pushes it; runs until it has come in.
    CDIBSelectScreen* Open(const SelectScreenParam& p)
    {
        auto screen = std::make_unique<CDIBSelectScreen>(mServices, mBelow);
        CDIBSelectScreen* raw = screen.get();
        EXPECT_TRUE(screen->Initialize(&p));
        OverlapParam fade;
        fade.type = kOverlapFade;
        fade.timed.duration = 300;
        EXPECT_TRUE(mFake.flow.ChangeScreen(&fade, nullptr, nullptr, std::move(screen), true));
        while (mFake.flow.IsChanging()) Step();
        EXPECT_EQ(mFake.flow.GetCurrentScreen(), raw);
        TakeSounds();
        return raw;
    }

    void Step(const Held& held = Held{})
    {
        Poll(held);
        mFake.flow.Move();
        mFake.flow.Draw(mFake.backBuffer.GetImage());
    }

    static Held On(int hitNo, bool button = false)
    {
        Held h;
        h.x = 110;
        h.y = 110 + 100 * hitNo;
        h.lbutton = button;
        return h;
    }

    int32_t Result() const { return mFake.game.valList[kResultVar]; }

    Below* mBelow = nullptr;
};

TEST_F(SelectScreenTest, ADecidedButtonStoresItsIdOneFrameAfterTheReleaseAndReturns)
{
    DefineItem(7, 0);
    DefineItem(9, 1);
    DefineItem(11, 2);
    mFake.game.valList[kResultVar] = 99;
    Open(Param({7, 9, 11}));
    Step(On(1));
    Step(On(1, true));
    Step(On(1));  // released over the second button
    EXPECT_EQ(Result(), 99);
    Step(On(1));
    EXPECT_EQ(Result(), 1);
    // The return: one 300 ms cross-fade back to the scenario screen, which is not moved meanwhile.
    int frames = 0;
    while (mFake.flow.IsChanging() && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 300 / 30);
    EXPECT_LE(frames, 300 / 30 + 2);
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);
    EXPECT_EQ(mFake.flow.GetStackDepth(), 0);
}

TEST_F(SelectScreenTest, EscapeOrARightClickStoresMinusOneWithoutASound)
{
    for (uint8_t key : {platform::key::Escape, platform::key::RButton}) {
        SCOPED_TRACE(static_cast<int>(key));
        DefineItem(0, 0);
        DefineItem(1, 1);
        mFake.game.valList[kResultVar] = 5;
        Open(Param({0, 1}));
        GameInstall::Input().SetKey(key, true);
        Step();
        GameInstall::Input().SetKey(key, false);
        EXPECT_EQ(Result(), -1);
        EXPECT_TRUE(mFake.flow.IsChanging()) << "the return has begun";
        while (mFake.flow.IsChanging()) Step();
        EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);
        EXPECT_TRUE(TakeSounds().empty());
    }
}

// Blocks a SELECT cannot give: the screen refuses them with its box and touches no variable.
TEST_F(SelectScreenTest, BlocksOutOfRangeFailWithTheirBox)
{
    for (int n = 0; n < 17; ++n) DefineItem(n, n % 5);
    struct Case {
        const char* what;
        int32_t count;
        int32_t item;
        int32_t resultVar;
        const char* name;
    };
    const Case cases[] = {
        {"no button", 0, 0, kResultVar, "CDIBBaseScreen::Initialize()"},
        {"a negative count", -1, 0, kResultVar, "CDIBBaseScreen::Initialize()"},
        {"17 buttons", 17, 0, kResultVar, "SelectScreenParam"},
        {"item -1", 2, -1, kResultVar, "SelectScreenParam"},
        {"item 256", 2, 256, kResultVar, "SelectScreenParam"},
        {"variable -1", 2, 0, -1, "SelectScreenParam"},
        {"variable 2000", 2, 0, 2000, "SelectScreenParam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectScreenParam p = Param({});
        p.count = c.count;
        for (int i = 0; i < 17; ++i) p.itemIds[i] = i;
        p.itemIds[1] = c.item;
        p.resultVar = c.resultVar;
        CDIBSelectScreen screen(mServices, mBelow);
        EXPECT_FALSE(screen.Initialize(&p));
        const std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], Sjis(std::string("エラー\nOBJECT:CDIBSelectScreen\nNAME:") + c.name));
        EXPECT_EQ(screen.GetCtrlCount(), 0);
    }
    // Sixteen is the most a choice has.
    SelectScreenParam p = Param({});
    p.count = 16;
    for (int i = 0; i < 16; ++i) p.itemIds[i] = i;
    CDIBSelectScreen screen(mServices, mBelow);
    EXPECT_TRUE(screen.Initialize(&p));
    EXPECT_EQ(screen.GetCtrlCount(), 16);
}

// An item numbered 4 in a choice of three is shown and takes the focus, but deciding it answers
// nothing; a disabled item is drawn with its disabled cell and cannot be decided.
TEST_F(SelectScreenTest, ItemsOutsideTheChoiceOrDisabledGiveNoAnswer)
{
    DefineItem(0, 0);
    DefineItem(1, 1, false);
    DefineItem(2, 4);
    mFake.game.valList[kResultVar] = 42;
    CDIBSelectScreen* screen = Open(Param({0, 1, 2}));
    ASSERT_NE(screen->GetCtrl(4), nullptr);
    EXPECT_TRUE(screen->GetCtrl(4)->IsShow());
    for (int hitNo : {4, 1}) {
        Step(On(hitNo));
        EXPECT_TRUE(screen->GetCtrl(hitNo)->IsForcus()) << hitNo;
        Step(On(hitNo, true));
        Step(On(hitNo));
        Step(On(hitNo));
        Step(On(hitNo));
    }
    EXPECT_EQ(Result(), 42);
    EXPECT_FALSE(mFake.flow.IsChanging());
    const CDIBImage* shown = mFake.backBuffer.GetImage();
    EXPECT_EQ(shown->GetPixels()[(100 + 100 + 5) * 800 + 105], CellColour(5)) << "the disabled cell with the focus";
}

// The background picture is blended over the screen below: where it is transparent the scenario's
// picture shows, where it is opaque the background does.
TEST_F(SelectScreenTest, TheBackgroundLiesOverThePictureBelow)
{
    PutSheet("SELBG", 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
             [](int x, int) { return x < 400 ? 0u : 0xFFC08040u; });
    DefineItem(0, 0);
    Open(Param({0}, "SELBG"));
    Step();
    const CDIBImage* shown = mFake.backBuffer.GetImage();
    EXPECT_EQ(shown->GetPixels()[550 * 800 + 50], kBelowColour);
    EXPECT_NE(shown->GetPixels()[550 * 800 + 700], kBelowColour);

    CDIBSelectScreen missing(mServices, mBelow);
    const SelectScreenParam p = Param({0}, "NOSUCH");
    EXPECT_FALSE(missing.Initialize(&p));
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Sjis("読み込みエラー\nOBJECT:CDIBSelectScreen\nFILE:NOSUCH"));
}

}  // namespace
