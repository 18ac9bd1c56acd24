// The demo played headless through an input script, its frames dumped: the title's Load button
// opens the save/load screen (its pages turn), Escape returns to the menu, Extras opens the
// picture gallery, the mode button switches to the scene gallery, and a scene's thumbnail starts
// its replay. Pixels are compared with the demo's own drawn pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/FramePixels.h"
#include "support/Process.h"

namespace {

using frame_pixels::Channel;
using frame_pixels::Decode;
using frame_pixels::Near;
using frame_pixels::Pixels;

// The first opaque pixel of a picture, row by row (the screens' titles are drawn opaque).
int FirstOpaque(const Pixels& p)
{
    for (size_t i = 0; i < p.size(); ++i)
        if ((p[i] >> 24) == 0xFF) return static_cast<int>(i);
    return -1;
}

TEST(ScreensDemo, LoadAndExtrasFromTheTitle)
{
    namespace fs = std::filesystem;
    archive_fixture::TempDir dir;
    const std::string install = dir.native() + "/install";
    archive_fixture::MakeDir(install);
    for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) {
        std::error_code ec;
        fs::copy(std::string(PELORUS_DEMO_SETUP) + "/" + s, install + "/" + s, ec);
        ASSERT_FALSE(ec) << s << ": " << ec.message();
    }
    const std::string drawn = std::string(PELORUS_DEMO_SETUP) + "/../work/drawn/PXF/";
    Pixels menu, saveLoad, gallery, scenes;
    ASSERT_TRUE(Decode(drawn + "TITLE.png", menu));
    ASSERT_TRUE(Decode(drawn + "SL_B.png", saveLoad));
    ASSERT_TRUE(Decode(drawn + "CG_B.png", gallery));
    ASSERT_TRUE(Decode(drawn + "SCENE_B.png", scenes));
    const int slAt = FirstOpaque(saveLoad), cgAt = FirstOpaque(gallery), scAt = FirstOpaque(scenes);
    ASSERT_GE(slAt, 0);
    ASSERT_GE(cgAt, 0);
    ASSERT_GE(scAt, 0);

    // With NoneEffect every transition ends at once. The places are those of the demo's TITLE,
    // SAVELOAD and OMAKE files and of the SAVELOAD and OMAKE defaults.
    ASSERT_TRUE(archive_fixture::WriteBytes(install + "/Novel.ini", "[System]\r\nNoneEffect=1\r\n"));
    const std::string script = dir.native() + "/input.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(script,
                                            "20 tap LBUTTON     # cuts the opening movie short\n"
                                            "70 mouse 150 440   # Load\n"
                                            "72 tap LBUTTON\n"
                                            "100 mouse 358 70   # page 2\n"
                                            "102 tap LBUTTON\n"
                                            "120 tap ESCAPE     # back to the menu\n"
                                            "150 mouse 150 530  # Extras\n"
                                            "152 tap LBUTTON\n"
                                            "180 mouse 60 505   # scene mode\n"
                                            "182 tap LBUTTON\n"
                                            "210 mouse 270 220  # the first scene\n"
                                            "212 tap LBUTTON\n"));
    const std::string frames = dir.native() + "/frames";
    archive_fixture::MakeDir(frames);
    archive_fixture::MakeDir(dir.native() + "/run");
    test_process::Command cmd;
    cmd.args = {PELORUS_GAME_BIN, "--headless", "--frames", "250", "--input", script, "--dump-frames", frames};
    cmd.cwd = install;
    cmd.env = {{"XDG_CONFIG_HOME", dir.native() + "/config"},
               {"XDG_RUNTIME_DIR", dir.native() + "/run"},
               {"ASAN_OPTIONS", "detect_leaks=0"}};
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;

    const auto frame = [&](int n, Pixels& out) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        return Decode(frames + name, out);
    };
    Pixels f;
    ASSERT_TRUE(frame(65, f));
    EXPECT_FALSE(Near(f[slAt], saveLoad[slAt], 4)) << "the menu first";
    // The save/load screen, on its first page and after the page turn.
    for (int n : {95, 115}) {
        ASSERT_TRUE(frame(n, f));
        EXPECT_TRUE(Near(f[slAt], saveLoad[slAt], 4)) << n << " " << std::hex << f[slAt];
    }
    ASSERT_TRUE(frame(145, f));
    EXPECT_EQ(f[300 * 800 + 400] & 0xFFFFFFu, menu[300 * 800 + 400] & 0xFFFFFFu) << "back in the menu";
    // The picture gallery, then the scene gallery.
    ASSERT_TRUE(frame(175, f));
    EXPECT_TRUE(Near(f[cgAt], gallery[cgAt], 4)) << std::hex << f[cgAt];
    ASSERT_TRUE(frame(205, f));
    EXPECT_TRUE(Near(f[scAt], scenes[scAt], 4)) << std::hex << f[scAt];
    // The replay has started: the scene gallery is gone.
    ASSERT_TRUE(frame(245, f));
    EXPECT_FALSE(Near(f[scAt], scenes[scAt], 4));
}

}  // namespace
