// The demo played headless from its title through every screen, its frames dumped: Start begins a
// new game, the message window's SAVE button opens the save/load screen and a slot is saved (its
// caption shows the thumbnail and the date), the window's TITLE button goes back to the title,
// whose Load loads that slot (the game resumes at its load point), an option is changed and kept
// in CONFIG.SAV across a second run, the picture gallery and the music room open, and a scene is
// replayed to its END, which comes back to the extras. Pixels are compared with the demo's own
// drawn pictures; pelorus-data reads the slot and CONFIG.SAV the run wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/PngDecode.h"
#include "support/ArchiveFixture.h"
#include "support/FramePixels.h"
#include "support/Process.h"

namespace {

using frame_pixels::Channel;
using frame_pixels::Near;
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A PNG file of any size (its size read from the header).
bool Decode(const std::string& path, Picture& out)
{
    const std::string png = archive_fixture::ReadBytes(path);
    if (png.size() < 24) return false;
    const auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
        return static_cast<int>(v);
    };
    out.width = be32(16);
    out.height = be32(20);
    if (out.width <= 0 || out.height <= 0 || out.width > 4096 || out.height > 4096) return false;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    size_t end = 0;
    return PngDecode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), out.width, out.height, out.pixels.data(),
                     end);
}

// The first opaque pixel of a picture, row by row (the screens' titles are drawn opaque).
int FirstOpaque(const Picture& p)
{
    for (size_t i = 0; i < p.pixels.size(); ++i)
        if ((p.pixels[i] >> 24) == 0xFF) return static_cast<int>(i);
    return -1;
}

// Pixels of the w x h rectangle at (x, y) whose colour is not near c.
int Unlike(const Picture& f, int x, int y, int w, int h, uint32_t c)
{
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += !Near(f.At(i, j), c, 8);
    return n;
}

// The demo's places: the TITLE file's buttons, the window's row of buttons (MESWND), the CONF,
// SAVELOAD, OPTION and OMAKE defaults the demo's pictures are drawn for.
const char kFirstRun[] =
    "20 tap LBUTTON     # cuts the opening movie short\n"
    "70 mouse 160 398   # Start\n"
    "72 tap LBUTTON\n"
    "130 tap RETURN\n"
    "160 tap RETURN     # Haru comes in\n"
    "190 tap RETURN     # and Mio\n"
    "230 mouse 480 450  # the window's SAVE\n"
    "232 tap LBUTTON\n"
    "260 mouse 200 120  # slot 1\n"
    "262 tap LBUTTON\n"
    "290 mouse 310 300  # OK\n"
    "292 tap LBUTTON\n"
    "330 tap ESCAPE     # back to the game\n"
    "360 mouse 730 450  # the window's TITLE\n"
    "362 tap LBUTTON\n"
    "390 mouse 310 300  # OK\n"
    "392 tap LBUTTON\n"
    "450 mouse 160 443  # Load\n"
    "452 tap LBUTTON\n"
    "480 mouse 200 120  # slot 1\n"
    "482 tap LBUTTON\n"
    "510 mouse 310 300  # OK\n"
    "512 tap LBUTTON\n"
    "620 mouse 730 450  # the window's TITLE\n"
    "622 tap LBUTTON\n"
    "650 mouse 310 300  # OK\n"
    "652 tap LBUTTON\n"
    "710 mouse 160 488  # Option\n"
    "712 tap LBUTTON\n"
    "740 mouse 275 325  # skip: all\n"
    "742 tap LBUTTON\n"
    "770 mouse 532 532  # OK\n"
    "772 tap LBUTTON\n"
    "800 mouse 160 533  # Extras\n"
    "802 tap LBUTTON\n"
    "830 mouse 373 90   # the music room's play\n"
    "832 tap LBUTTON\n"
    "860 mouse 100 508  # scene mode\n"
    "862 tap LBUTTON\n"
    "890 mouse 280 225  # the first scene\n"
    "892 tap LBUTTON\n"
    "900 down CTRL      # skipped through to its end\n"
    "1100 up CTRL\n";
constexpr int kFirstFrames = 1200;

const char kSecondRun[] =
    "20 tap LBUTTON     # cuts the opening movie short\n"
    "70 mouse 160 488   # Option\n"
    "72 tap LBUTTON\n";
constexpr int kSecondFrames = 130;

class ScreensRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        mInstall = mDir.native() + "/install";
        archive_fixture::MakeDir(mInstall);
        for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) {
            std::error_code ec;
            fs::copy(std::string(PELORUS_DEMO_SETUP) + "/" + s, mInstall + "/" + s, ec);
            ASSERT_FALSE(ec) << s << ": " << ec.message();
        }
        // With NoneEffect every transition ends at once.
        ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/Novel.ini", "[System]\r\nNoneEffect=1\r\n"));
        archive_fixture::MakeDir(mDir.native() + "/run");
        const std::string drawn = std::string(PELORUS_DEMO_SETUP) + "/../work/drawn/PXF/";
        for (auto [name, picture] :
             {std::pair{"TITLE", &mMenu}, std::pair{"SL_B", &mSaveLoad}, std::pair{"SL_P", &mSaveLoadParts},
              std::pair{"OPTION_B", &mOption}, std::pair{"OPTION_P", &mOptionParts}, std::pair{"CG_B", &mGallery},
              std::pair{"SCENE_B", &mScenes}, std::pair{"MUSIC_P", &mMusic}, std::pair{"BG01", &mClassroom},
              std::pair{"CH01", &mHaru}}) {
            ASSERT_TRUE(Decode(drawn + name + ".png", *picture)) << name;
        }
    }

    test_process::Result Game(const std::string& name, const char* input, int count)
    {
        const std::string script = mDir.native() + "/" + name + ".txt";
        EXPECT_TRUE(archive_fixture::WriteBytes(script, input));
        mFrames = mDir.native() + "/" + name;
        archive_fixture::MakeDir(mFrames);
        test_process::Command cmd;
        cmd.args = {PELORUS_GAME_BIN, "--headless", "--frames",      std::to_string(count),
                    "--input",        script,       "--dump-frames", mFrames};
        cmd.cwd = mInstall;
        cmd.env = {{"XDG_CONFIG_HOME", mDir.native() + "/config"},
                   {"XDG_RUNTIME_DIR", mDir.native() + "/run"},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
        return test_process::Run(cmd);
    }

    Picture Frame(int n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        Picture f;
        EXPECT_TRUE(Decode(mFrames + name, f) && f.width == 800 && f.height == 600) << "frame " << n;
        if (f.pixels.size() != 800 * 600) f = Picture{800, 600, std::vector<uint32_t>(800 * 600, 0)};
        return f;
    }

    std::string SaveInfo(const std::string& file)
    {
        test_process::Result info = test_process::Run(
            {{PELORUS_DATA_BIN, "save-info", mInstall + "/SAVE/" + file}, {}, "", "", {}});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        return info.out;
    }

    // The face of the option screen's buttons in a state (the bottom half of a cell of its sheet,
    // below the label), and the face a button at (x, y) of the screen shows.
    uint32_t OptionFace(int state) const { return mOptionParts.At(state * 150 + 6, 80 + 34); }
    static uint32_t ShownFace(const Picture& f, int x, int y) { return f.At(x + 6, y + 34); }
    // A chosen button of a group shows its disabled face, focused or not.
    bool Chosen(const Picture& f, int x, int y) const
    {
        return Near(ShownFace(f, x, y), OptionFace(3), 4) || Near(ShownFace(f, x, y), OptionFace(4), 4);
    }

    archive_fixture::TempDir mDir;
    std::string mInstall;
    std::string mFrames;
    Picture mMenu, mSaveLoad, mSaveLoadParts, mOption, mOptionParts, mGallery, mScenes, mMusic, mClassroom, mHaru;
};

TEST_F(ScreensRun, TitleSaveLoadOptionAndExtrasAcrossTwoRuns)
{
    const test_process::Result r = Game("first", kFirstRun, kFirstFrames);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // No error box: the only one is the close question when the frames run out.
    const size_t box = r.err.find("message box");
    EXPECT_NE(r.err.find("終了しますか"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message box", box + 1), std::string::npos) << r.err;

    const int slAt = FirstOpaque(mSaveLoad), cgAt = FirstOpaque(mGallery), scAt = FirstOpaque(mScenes);
    ASSERT_GE(slAt, 0);
    ASSERT_GE(cgAt, 0);
    ASSERT_GE(scAt, 0);
    const auto menuShown = [&](const Picture& f) {
        return (f.pixels[300 * 800 + 400] & 0xFFFFFFu) == (mMenu.pixels[300 * 800 + 400] & 0xFFFFFFu);
    };
    // A point of Haru (drawn at 60, 90) inside her opaque part, above the window, where she is
    // unlike the classroom behind her.
    int hx = -1, hy = -1;
    for (int y = mHaru.height / 3; y < mHaru.height && hx < 0; ++y) {
        for (int x = 0; x < mHaru.width && 90 + y < 400; ++x) {
            bool opaque = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int px = std::clamp(x + dx, 0, mHaru.width - 1), py = std::clamp(y + dy, 0, mHaru.height - 1);
                    opaque = opaque && (mHaru.At(px, py) >> 24) == 0xFF && mHaru.At(px, py) == mHaru.At(x, y);
                }
            if (opaque && !Near(mHaru.At(x, y), mClassroom.At(60 + x, 90 + y), 40)) {
                hx = x;
                hy = y;
                break;
            }
        }
    }
    ASSERT_GE(hx, 0) << "no point of Haru unlike the classroom";
    const int haruAt = (90 + hy) * 800 + 60 + hx;

    // The title's menu, then the new game: Haru stands in the classroom.
    EXPECT_TRUE(menuShown(Frame(65)));
    {
        const Picture f = Frame(225);
        EXPECT_TRUE(Near(f.pixels[haruAt], mHaru.At(hx, hy), 4)) << std::hex << f.pixels[haruAt];
    }
    // The save/load screen over the game, then the question, then the page with the new save:
    // slot 1's caption shows its thumbnail (56x40 at 318, 2 of the 380x44 slot at 18, 99) and its
    // subtitle and date; slot 2, empty, shows only its face there.
    EXPECT_TRUE(Near(Frame(255).pixels[slAt], mSaveLoad.pixels[slAt], 4));
    {
        const Picture f = Frame(320);
        EXPECT_TRUE(Near(f.pixels[slAt], mSaveLoad.pixels[slAt], 4)) << std::hex << f.pixels[slAt];
        const uint32_t face1 = f.At(18 + 250, 99 + 41), face2 = f.At(18 + 250, 145 + 41);
        EXPECT_GT(Unlike(f, 18 + 318, 99 + 2, 56, 40, face1), 56 * 40 * 8 / 10) << "slot 1's thumbnail";
        EXPECT_EQ(Unlike(f, 18 + 318, 145 + 2, 56, 40, face2), 0) << "slot 2 has none";
        EXPECT_GT(Unlike(f, 18 + 70, 99 + 24, 200, 14, face1), 40) << "slot 1's date";
        EXPECT_GT(Unlike(f, 18 + 70, 99 + 2, 200, 20, face1), 40) << "slot 1's subtitle";
        EXPECT_EQ(Unlike(f, 18 + 70, 145 + 2, 200, 36, face2), 0) << "slot 2's caption is empty";
    }
    // Back in the game, then the title again through the window's TITLE and its question.
    EXPECT_TRUE(Near(Frame(350).pixels[haruAt], mHaru.At(hx, hy), 4));
    EXPECT_TRUE(menuShown(Frame(420)));
    // The title's Load opens the save/load screen; the load resumes at the load point, before
    // either of the two came in.
    EXPECT_TRUE(Near(Frame(470).pixels[slAt], mSaveLoad.pixels[slAt], 4));
    for (int n : {570, 600}) {
        const Picture f = Frame(n);
        EXPECT_TRUE(Near(f.pixels[haruAt], mClassroom.pixels[haruAt], 4)) << n << " " << std::hex << f.pixels[haruAt];
        EXPECT_FALSE(Near(f.pixels[slAt], mSaveLoad.pixels[slAt], 4)) << n;
    }
    // The option screen: skip read only, as by default; then all, chosen.
    EXPECT_TRUE(menuShown(Frame(690)));
    {
        const Picture f = Frame(735);
        EXPECT_TRUE(Near(f.At(21, 21), mOption.At(21, 21), 4)) << std::hex << f.At(21, 21);
        EXPECT_TRUE(Chosen(f, 54, 305)) << "read only";
        EXPECT_FALSE(Chosen(f, 205, 305));
        const Picture g = Frame(765);
        EXPECT_FALSE(Chosen(g, 54, 305));
        EXPECT_TRUE(Chosen(g, 205, 305)) << "all";
    }
    // Back in the menu; the picture gallery; the music room's title (cell 0 of MUSIC_P at 520, 78)
    // once its music plays; the scene gallery.
    const auto musicTitle = [&](const Picture& f) {
        int opaque = 0, shown = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 240; ++x) {
                if ((mMusic.At(x, y) >> 24) != 0xFF) continue;
                ++opaque;
                shown += Near(f.At(520 + x, 78 + y), mMusic.At(x, y), 4);
            }
        return opaque > 0 && shown == opaque;
    };
    EXPECT_TRUE(menuShown(Frame(795)));
    EXPECT_FALSE(musicTitle(Frame(795)));
    {
        const Picture f = Frame(855);
        EXPECT_TRUE(Near(f.pixels[cgAt], mGallery.pixels[cgAt], 4)) << std::hex << f.pixels[cgAt];
        EXPECT_TRUE(musicTitle(f));
    }
    EXPECT_TRUE(Near(Frame(885).pixels[scAt], mScenes.pixels[scAt], 4));
    // The replay plays the scene: the classroom, then its END back in the scene gallery.
    {
        const Picture f = Frame(950);
        EXPECT_FALSE(Near(f.pixels[scAt], mScenes.pixels[scAt], 4));
        EXPECT_TRUE(Near(f.pixels[haruAt], mHaru.At(hx, hy), 4)) << std::hex << f.pixels[haruAt];
    }
    for (int n : {1150, kFirstFrames}) {
        const Picture f = Frame(n);
        EXPECT_TRUE(Near(f.pixels[scAt], mScenes.pixels[scAt], 4)) << n << " " << std::hex << f.pixels[scAt];
    }

    // The slot and CONFIG.SAV the run wrote.
    const std::string slot = SaveInfo("GAME00.SAV");
    EXPECT_NE(slot.find("subtitle    第一話　放課後の教室"), std::string::npos) << slot;
    EXPECT_NE(slot.find("scenario    START"), std::string::npos) << slot;
    EXPECT_NE(slot.find("load point  0"), std::string::npos) << slot;
    EXPECT_NE(slot.find("thumbnail   160x120"), std::string::npos) << slot;
    EXPECT_NE(SaveInfo("CONFIG.SAV").find("skip read only 0\n"), std::string::npos);

    // A second run of the game: the option screen shows the option kept.
    const test_process::Result second = Game("second", kSecondRun, kSecondFrames);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    {
        const Picture f = Frame(110);
        EXPECT_TRUE(Near(f.At(21, 21), mOption.At(21, 21), 4)) << std::hex << f.At(21, 21);
        EXPECT_FALSE(Chosen(f, 54, 305));
        EXPECT_TRUE(Chosen(f, 205, 305)) << "all, kept";
    }
    EXPECT_NE(SaveInfo("CONFIG.SAV").find("skip read only 0\n"), std::string::npos);
}

}  // namespace
