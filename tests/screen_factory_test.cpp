// Screens made by kind: what the factory hands a maker, what it returns for a kind without one or a
// maker that fails, and the kinds the game registers at start-up.
#include <gtest/gtest.h>

#include <memory>

#include "frame/ScreenKinds.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBConfScreen.h"
#include "screens/ScreenFactory.h"
#include "support/ControlFixture.h"
#include "support/FakeScreenServices.h"

namespace {

// What the last maker call was handed.
struct Handed {
    ScreenServices* services = nullptr;
    CBaseGame* parent = nullptr;
    int32_t mode = -1;
    int calls = 0;
};
Handed gHanded;

std::unique_ptr<CDIBBaseScreen> RecordingMaker(ScreenServices& services, CBaseGame* parent, const ScreenParam& param)
{
    ++gHanded.calls;
    gHanded.services = &services;
    gHanded.parent = parent;
    if (const auto* conf = std::get_if<ConfScreenParam>(&param)) gHanded.mode = conf->mode;
    return std::make_unique<CDIBBaseScreen>(services, parent);
}

std::unique_ptr<CDIBBaseScreen> FailingMaker(ScreenServices&, CBaseGame*, const ScreenParam&)
{
    ++gHanded.calls;
    return nullptr;
}

class ScreenFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { gHanded = Handed{}; }

    fake_services::FakeScreenServices mFake;
    ScreenServices& mServices = mFake.services;
};

TEST_F(ScreenFactoryTest, MakersGetTheServicesTheParentAndTheParameters)
{
    CScreenFactory factory;
    for (int k = 0; k < static_cast<int>(ScreenKind::Count); ++k) {
        EXPECT_FALSE(factory.IsRegistered(static_cast<ScreenKind>(k)));
        EXPECT_EQ(factory.Create(static_cast<ScreenKind>(k), mServices, nullptr), nullptr) << "kind " << k;
    }
    EXPECT_EQ(gHanded.calls, 0);

    factory.Register(ScreenKind::Option, RecordingMaker);
    CDIBBaseScreen below(mServices, nullptr);
    ConfScreenParam param;
    param.mode = 3;
    std::unique_ptr<CDIBBaseScreen> made = factory.Create(ScreenKind::Option, mServices, &below, param);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(gHanded.calls, 1);
    EXPECT_EQ(gHanded.services, &mServices);
    EXPECT_EQ(gHanded.parent, &below);
    EXPECT_EQ(gHanded.mode, 3);
    EXPECT_EQ(made->GetParent(), &below);
    EXPECT_EQ(factory.Create(ScreenKind::Title, mServices, nullptr), nullptr) << "other kinds stay unregistered";

    factory.Register(ScreenKind::Option, FailingMaker);
    EXPECT_EQ(factory.Create(ScreenKind::Option, mServices, nullptr), nullptr);
    EXPECT_EQ(gHanded.calls, 2);
    factory.Register(ScreenKind::Option, nullptr);
    EXPECT_FALSE(factory.IsRegistered(ScreenKind::Option));
    EXPECT_EQ(factory.Create(ScreenKind::Count, mServices, nullptr), nullptr);
}

// The game registers the kinds it has today; each makes an initialised screen or nothing.
TEST_F(ScreenFactoryTest, TheGameRegistersTheKindsItHas)
{
    CScreenFactory factory;
    RegisterScreenKinds(factory);
    const ScreenKind registered[] = {ScreenKind::Confirmation, ScreenKind::Blank,     ScreenKind::Title,
                                     ScreenKind::Option,       ScreenKind::Selection, ScreenKind::Scenario,
                                     ScreenKind::Movie,        ScreenKind::SaveLoad,  ScreenKind::Extras};
    for (ScreenKind k : registered) EXPECT_TRUE(factory.IsRegistered(k)) << static_cast<int>(k);

    std::unique_ptr<CDIBBaseScreen> blank = factory.Create(ScreenKind::Blank, mServices, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(mFake.clock.resets, 1) << "the blank screen made its picture and reset the lost time";

    // Without its pictures the question cannot be made: the parts cannot be read, so no button can
    // be made (two error boxes), and there is no screen.
    ConfScreenParam param;
    EXPECT_EQ(factory.Create(ScreenKind::Confirmation, mServices, blank.get(), param), nullptr);
    EXPECT_EQ(mFake.errors.texts.size(), 2u);
    mFake.errors.texts.clear();

    // With them it is made over the screen below, initialised.
    ctrl_fixture::PutSheet(mFake.install, "CONF01_B", 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
                           [](int, int) { return 0xFF000000u; });
    std::vector<SprtInfo> cells;
    for (int i = 0; i <= 10; ++i) cells.push_back(SprtInfo{static_cast<int16_t>(i * 100), 0, 100, 40, 0, 0});
    ctrl_fixture::PutSheet(mFake.install, "CONF_P", 1100, 40, cells, [](int, int) { return 0xFF000000u; });
    std::unique_ptr<CDIBBaseScreen> question = factory.Create(ScreenKind::Confirmation, mServices, blank.get(), param);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(mFake.errors.texts.empty());
    EXPECT_NE(dynamic_cast<CDIBConfScreen*>(question.get()), nullptr);
    EXPECT_EQ(question->GetParent(), blank.get());
    EXPECT_EQ(question->GetCtrlCount(), 2);
}

}  // namespace
