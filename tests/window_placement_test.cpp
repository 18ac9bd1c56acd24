// Where the game window opens, how its picture is scaled, and which lock a game takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/App.h"
#include "frame/WindowPlacement.h"
#include "platform/Geometry.h"
#include "support/ArchiveFixture.h"

namespace {

using platform::Rect;

Rect At(int x, int y, int w = 800, int h = 630) { return Rect{x, y, x + w, y + h}; }

std::string Show(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
}

TEST(KeepOnDisplay, MovesTheLeastDistanceOntoTheDisplayItOverlapsMost)
{
    const std::vector<Rect> single = {Rect{0, 0, 1024, 768}};
    // Two displays side by side, the right one smaller and lower, with a panel of 32 on the left one.
    const std::vector<Rect> pair = {Rect{0, 0, 1920, 1048}, Rect{1920, 200, 3200, 1224}};
    struct Case {
        const char* what;
        std::vector<Rect> displays;
        Rect window;
        Rect expected;
    };
    const Case cases[] = {
        {"wholly on: kept", single, At(100, 50), At(100, 50)},
        {"touching every edge: kept", single, At(224, 138), At(224, 138)},
        {"far off to the bottom right", single, At(5000, 5000), At(224, 138)},
        {"far off to the top left", single, At(-5000, -5000), At(0, 0)},
        {"partly off the left", single, At(-5, 100), At(0, 100)},
        {"partly off the bottom", single, At(10, 700), At(10, 138)},
        {"larger than the display: its corner on the display's", single, At(-50, -50, 1100, 800), At(0, 0, 1100, 800)},
        {"across two displays: onto the one it overlaps most", pair, At(1500, 100), At(1120, 100)},
        {"mostly on the second display", pair, At(1800, 300), At(1920, 300)},
        {"above the second display: it stays there, moved down", pair, At(2500, 0), At(2400, 200)},
        {"off both, nearest the second", pair, At(4000, 600), At(2400, 594)},
        {"no display known: unchanged", {}, At(5000, 5000), At(5000, 5000)},
        {"an empty display is none", {Rect{0, 0, 0, 0}, Rect{0, 0, 1024, 768}}, At(5000, 5000), At(224, 138)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(KeepOnDisplay(c.window, c.displays)), Show(c.expected)) << c.what;
    }
}

// Nearest filtering only where every picture pixel becomes a whole block of screen pixels.
TEST(PictureViewport, WholeScaleOnlyAtWholeFactors)
{
    struct Case {
        int clientWidth, clientHeight;
        int width, height;  // the picture's size on screen
        bool whole;
    };
    const Case cases[] = {
        {800, 600, 800, 600, true},      {1600, 1200, 1600, 1200, true},  {2400, 1800, 2400, 1800, true},
        {1920, 1080, 1440, 1080, false},  // 1.8x: the case that made strokes uneven
        {1024, 768, 1024, 768, false},   {1680, 1050, 1400, 1050, false}, {3840, 2160, 2880, 2160, false},
        {1600, 1300, 1600, 1200, true},  // bars above and below do not change the factor
    };
    for (const Case& c : cases) {
        const platform::PictureViewport v = platform::PictureViewport::Fit(c.clientWidth, c.clientHeight);
        EXPECT_EQ(v.width, c.width) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(v.height, c.height) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(v.IsWholeScale(), c.whole) << c.clientWidth << "x" << c.clientHeight;
    }
}

// Each install folder is a game of its own; two spellings of one existing folder are one game.
TEST(InstanceLockName, OneNameAnInstallFolder)
{
    archive_fixture::TempDir dir;
    archive_fixture::MakeDir(dir.native() + "/Game");
    archive_fixture::MakeDir(dir.native() + "/Other");
    const std::string game = dir.engine() + "Game\\", other = dir.engine() + "Other\\";
    const std::string name = InstanceLockName(game);
    EXPECT_EQ(name.rfind("MIRAVERU-", 0), 0u) << name;
    EXPECT_EQ(name.size(), 9u + 16u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 9), std::string::npos) << name;
    EXPECT_EQ(InstanceLockName(game), name);
    EXPECT_EQ(InstanceLockName(dir.engine() + "GAME\\"), name) << "the same folder in other letter case";
    EXPECT_NE(InstanceLockName(other), name);
    EXPECT_NE(InstanceLockName(dir.engine() + "Missing\\"), name);
}

}  // namespace
