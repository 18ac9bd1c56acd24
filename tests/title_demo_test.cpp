// The demo played headless through an input script, its frames dumped: a click cuts the opening
// movie short, the title comes up with its menu, Option opens the option screen over it, Escape
// returns, End asks and OK ends the game without the close question. Pixels are compared with the
// demo's own drawn pictures.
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

// The colours of a and b differ by at most d in every channel.
TEST(TitleDemo, MenuOptionAndEndThroughAnInputScript)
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
    Pixels menu, panel;
    ASSERT_TRUE(Decode(drawn + "TITLE.png", menu));
    ASSERT_TRUE(Decode(drawn + "OPTION_B.png", panel));

    // With NoneEffect every transition ends at once, so once the click has cut the opening movie short
    // the menu is up within 30 frames and each screen within a few frames of its click. The places are
    // those of the demo's TITLE file and of the OPTION and CONF defaults.
    ASSERT_TRUE(archive_fixture::WriteBytes(install + "/Novel.ini", "[System]\r\nNoneEffect=1\r\n"));
    const std::string script = dir.native() + "/input.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(script,
                                            "20 tap LBUTTON     # cuts the opening movie short\n"
                                            "70 mouse 150 485   # Option\n"
                                            "72 tap LBUTTON\n"
                                            "110 tap ESCAPE     # back to the menu\n"
                                            "140 mouse 150 575  # End\n"
                                            "142 tap LBUTTON\n"
                                            "170 mouse 300 300  # OK\n"
                                            "172 tap LBUTTON\n"));
    const std::string frames = dir.native() + "/frames";
    archive_fixture::MakeDir(frames);
    archive_fixture::MakeDir(dir.native() + "/run");
    test_process::Command cmd;
    cmd.args = {PELORUS_GAME_BIN, "--headless", "--frames", "280", "--input", script, "--dump-frames", frames};
    cmd.cwd = install;
    cmd.env = {{"XDG_CONFIG_HOME", dir.native() + "/config"},
               {"XDG_RUNTIME_DIR", dir.native() + "/run"},
               {"ASAN_OPTIONS", "detect_leaks=0"}};
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("終了しますか"), std::string::npos) << "a confirmed End closes without the close question";

    const auto frame = [&](int n, Pixels& out) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        return Decode(frames + name, out);
    };
    Pixels f;
    // The menu: the menu picture where neither the name nor a button lies.
    ASSERT_TRUE(frame(65, f));
    for (int y : {100, 300, 450}) EXPECT_EQ(f[y * 800 + 400] & 0xFFFFFFu, menu[y * 800 + 400] & 0xFFFFFFu) << y;
    // The option screen: its panel's opaque frame, and its half-transparent inside over the menu.
    ASSERT_TRUE(frame(100, f));
    EXPECT_TRUE(Near(f[21 * 800 + 21], panel[21 * 800 + 21], 4)) << std::hex << f[21 * 800 + 21];
    const int x = 300, y = 100;
    const uint32_t in = panel[y * 800 + x], under = menu[y * 800 + x];
    const int a = static_cast<int>(in >> 24);
    uint32_t expect = 0;
    for (int s : {0, 8, 16})
        expect |= static_cast<uint32_t>((Channel(in, s) * a + Channel(under, s) * (255 - a)) / 255) << s;
    EXPECT_TRUE(Near(f[y * 800 + x], expect, 4)) << std::hex << f[y * 800 + x] << " " << expect;
    // Back in the menu.
    ASSERT_TRUE(frame(130, f));
    EXPECT_EQ(f[300 * 800 + 400] & 0xFFFFFFu, menu[300 * 800 + 400] & 0xFFFFFFu);
    // The question is up; after OK the game ends before the frame limit.
    ASSERT_TRUE(frame(160, f));
    EXPECT_NE(f[300 * 800 + 400] & 0xFFFFFFu, menu[300 * 800 + 400] & 0xFFFFFFu);
    EXPECT_FALSE(frame(270, f)) << "the game had ended";
}

}  // namespace
