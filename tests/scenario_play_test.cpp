// A scenario played headless from an input script to its end, its frames dumped: name plates, a
// voice, a click wait, a page wait, a choice inside the window, a load point, a quick save and a
// quick load. The frames show the text typed letter by letter, the choice buttons, and the game
// back at the load point with the picture of that moment (the picture changed after the load
// point, and the resumed game shows the old one again). pelorus-data reads the slot the run wrote;
// a damaged copy of it is refused by the game with its message, and the game goes on.
//
// Every expected colour is one this test wrote into the install: the window background, the
// choice sheet and the two background pictures. Text is told from the background by its colour
// (white glyphs on the plain dark window).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/FramePixels.h"
#include "support/GameRun.h"
#include "support/MesWndInstall.h"
#include "support/Process.h"
#include "support/SoundRig.h"
#include "support/TitleFixture.h"
#include "tools/PxfEncode.h"

namespace {

using frame_pixels::Channel;
using frame_pixels::Decode;
using frame_pixels::Near;
using frame_pixels::Pixels;

constexpr uint32_t kPictureA = 0xFF4080C0u;  // the background before the load point
constexpr uint32_t kPictureB = 0xFF20A040u;  // the background after it
// What the blend of a layer over the black page rounds away from its colour, per channel.
constexpr int kLayerRounding = 4;

// Pass 1 plays to the choice and waits on the last message; the quick load resumes at @here with
// global variable 1000 (kept by the game, not by the slot) at 2, which leads to the ending.
const char kScenario[] =
    "    IMREAD 0, \"BGA\"\n"
    "    LYIMAGE 0, 0\n"
    "    OVERLAP 0, 0\n"
    "    MWO\n"
    "    MSG 1, 0, \"V01\", \"あいうえおかきくけこ\"\n"
    "    MESRUN 2, 0, \"さしすせそ\", 2, \"たちつてと\", 3\n"
    "@here:\n"
    "    LPT @here\n"
    "    MOV 1000, ($1000 + 1)\n"
    "    MWO\n"
    "    IF $1000, \">\", 1, resumed\n"
    "    LYIMAGE 0, \"BGB\"\n"
    "    OVERLAP 0, 0\n"
    "    MESRUN 3, 0, \"どちらにしますか\"\n"
    "    SELMAKE 0, 1, 100, 100, 0, 1, 2, 3, 4\n"
    "    SELMAKE 1, 1, 100, 150, 0, 1, 2, 3, 4\n"
    "    SELRUN 40, 2, \"SEL_P\", \"SEL_C.BMP\"\n"
    "    MSG 4, 1, \"\", \"にばんめをえらびました\"\n"
    "    ATIMES -1\n"
    "    AWAIT 0, 1995, 1996, 1997, 1998, 1999\n"
    "resumed:\n"
    "    MSG 5, 2, \"\", \"つづきからです\"\n"
    "    END\n";

// Frame numbers of the script. Each stage has ended well before the next event: the window opens
// in 500 ms, a message types at 50 characters a second, the quick load fades out and in over a
// second each.
const char kInput[] =
    "60 tap RETURN      # the first message's click wait\n"
    "100 tap RETURN     # the page wait\n"
    "160 tap RETURN     # the click wait after the second page\n"
    "230 mouse 110 160  # the second choice\n"
    "232 tap LBUTTON\n"
    "270 mouse 705 455  # QSAVE\n"
    "272 tap LBUTTON\n"
    "310 mouse 753 455  # QLOAD\n"
    "312 tap LBUTTON\n"
    "420 mouse 400 300\n"
    "440 tap RETURN     # the resumed game's message\n";
constexpr int kFrames = 560;

std::string FramePath(const std::string& folder, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    return folder + name;
}

// Pixels of the text area that are text: bright on the dark background.
int TextPixels(const Pixels& f)
{
    int n = 0;
    for (int y = meswnd_install::kTextTop; y <= meswnd_install::kTextBottom; ++y) {
        for (int x = meswnd_install::kTextLeft; x <= meswnd_install::kTextRight; ++x) {
            const uint32_t p = f[static_cast<size_t>(y) * 800 + x];
            n += Channel(p, 16) >= 160 && Channel(p, 8) >= 160 && Channel(p, 0) >= 160;
        }
    }
    return n;
}

// Pixels of the text area that show the window background.
int BackgroundPixels(const Pixels& f)
{
    int n = 0;
    for (int y = meswnd_install::kTextTop; y <= meswnd_install::kTextBottom; ++y) {
        for (int x = meswnd_install::kTextLeft; x <= meswnd_install::kTextRight; ++x) {
            n += Near(f[static_cast<size_t>(y) * 800 + x], meswnd_install::kBackground, 2);
        }
    }
    return n;
}

// The choice sheet's cells are red with the column in their blue channel.
bool ChoiceAt(const Pixels& f, int x, int y)
{
    const uint32_t p = f[static_cast<size_t>(y) * 800 + x];
    return Channel(p, 16) >= 0x70 && Channel(p, 8) <= 0x10;
}

class ScenarioPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        mInstall = mDir.native() + "/install";
        MakeInstall(mInstall);
        archive_fixture::MakeDir(mDir.native() + "/run");
    }

    void MakeInstall(const std::string& folder)
    {
        game_run::MakeInstall(folder, kScenario);
        if (HasFatalFailure()) return;
        std::string error;
        title_fixture::PutTitle(folder, false);
        meswnd_install::PutMesWnd(folder);
        for (auto [name, colour] : {std::pair{"BGA", kPictureA}, std::pair{"BGB", kPictureB}}) {
            std::vector<uint32_t> pixels(800 * 600, colour);
            std::string bytes;
            ASSERT_TRUE(PxfEncode(pixels.data(), 800, 600, 0, {SprtInfo{0, 0, 800, 600, 0, 0}}, 4, bytes, error))
                << error;
            ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/PXF/" + name + ".PXF", bytes));
        }
        ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/VOICE/V01.OGG", MakeOggSound(44100, 1, 22050).file));
    }

    test_process::Result Game(const std::string& install, const std::string& input, const std::string& frames,
                              int count)
    {
        return test_process::Run(game_run::HeadlessGame(
            mDir.native(), install,
            {"--frames", std::to_string(count), "--input", input, "--dump-frames", frames, "--start", "START"}));
    }

    archive_fixture::TempDir mDir;
    std::string mInstall;
};

TEST_F(ScenarioPlay, PlaysToItsEndWithAChoiceAQuickSaveAndAQuickLoad)
{
    const std::string input = mDir.native() + "/input.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(input, kInput));
    const std::string frames = mDir.native() + "/frames";
    archive_fixture::MakeDir(frames);
    test_process::Result r = Game(mInstall, input, frames, kFrames);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // No error box: the only one is the close question when the frames run out.
    const size_t box = r.err.find("message box");
    EXPECT_NE(r.err.find("終了しますか"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message box", box + 1), std::string::npos) << r.err;

    std::vector<Pixels> f(kFrames + 1);
    for (int i = 1; i <= kFrames; ++i) {
        if (i < 60 || i == 140 || i == 229 || i == 265 || i == 300 || i == 430 || i == kFrames) {
            ASSERT_TRUE(Decode(FramePath(frames, i), f[i])) << i;
        }
    }
    auto background = [&](int i) { return f[i][50 * 800 + 400]; };

    // The first message types letter by letter: the text grows over several frames up to its wait.
    int first = 0, grown = 0, last = 0;
    for (int i = 1; i < 60; ++i) {
        const int n = TextPixels(f[i]);
        if (n > 0 && first == 0) first = i;
        if (n > last && last > 0) ++grown;
        EXPECT_GE(n, last) << "frame " << i << ": the text only grows while it types";
        last = n;
    }
    EXPECT_GT(first, 10) << "the window opens first";
    EXPECT_GE(grown, 3) << "typed over several frames";
    EXPECT_GT(BackgroundPixels(f[59]), 0) << "the window's own background where no text is";
    EXPECT_TRUE(Near(background(59), kPictureA, kLayerRounding)) << std::hex << background(59);
    // The page wait scrolled the first page away: a new, shorter text in frame 140.
    EXPECT_GT(TextPixels(f[140]), 0);
    // The choice: both buttons in the window, gone once the second is chosen.
    EXPECT_TRUE(ChoiceAt(f[229], 130, 115)) << "first choice";
    EXPECT_TRUE(ChoiceAt(f[229], 130, 165)) << "second choice";
    EXPECT_FALSE(ChoiceAt(f[265], 130, 165)) << "the choice is over";
    // After the load point the picture is B; the quick load brings back A, the load point's.
    EXPECT_TRUE(Near(background(300), kPictureB, kLayerRounding)) << std::hex << background(300);
    EXPECT_TRUE(Near(background(430), kPictureA, kLayerRounding))
        << "resumed at the load point " << std::hex << background(430);
    EXPECT_GT(TextPixels(f[430]), 0) << "the resumed game's message";
    // END went to the title: the window is gone from the last frame.
    EXPECT_EQ(BackgroundPixels(f[kFrames]), 0);

    // The slot the run wrote.
    const std::string slot = mInstall + "/SAVE/GAME00.SAV";
    test_process::Result info = test_process::Run({{PELORUS_DATA_BIN, "save-info", slot}, {}, "", "", {}});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("scenario    START"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("load point  0"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("thumbnail   160x120"), std::string::npos) << info.out;

    // A damaged copy in a fresh install: its work block's last byte (the shadow flag) is not 0 or
    // 1. Quick load finds a slot file of this game, the resume refuses its block with the message
    // and the game goes on at the title; the slot is left as it was.
    const std::string second = mDir.native() + "/second";
    MakeInstall(second);
    archive_fixture::MakeDir(second + "/SAVE");
    std::string bytes = archive_fixture::ReadBytes(slot);
    ASSERT_FALSE(bytes.empty());
    bytes.back() = static_cast<char>(bytes.back() ^ 0x02);
    ASSERT_TRUE(archive_fixture::WriteBytes(second + "/SAVE/GAME00.SAV", bytes));
    const std::string input2 = mDir.native() + "/input2.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(input2, "60 mouse 753 455  # QLOAD\n62 tap LBUTTON\n"));
    const std::string frames2 = mDir.native() + "/frames2";
    archive_fixture::MakeDir(frames2);
    test_process::Result d = Game(second, input2, frames2, 200);
    EXPECT_EQ(d.exitCode, 0) << d.err;
    EXPECT_NE(d.err.find("セーブデータの読み込みに失敗しました。"), std::string::npos) << d.err;
    EXPECT_NE(d.err.find("終了しますか"), std::string::npos) << "the game went on to the end of its frames\n" << d.err;
    EXPECT_EQ(archive_fixture::ReadBytes(second + "/SAVE/GAME00.SAV"), bytes);
    Pixels end;
    ASSERT_TRUE(Decode(FramePath(frames2, 200), end));
    EXPECT_EQ(BackgroundPixels(end), 0) << "the title, not the scenario";
}

}  // namespace
