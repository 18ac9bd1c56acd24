// The game program as a player starts it, headless: a temporary install folder, its own registry
// store and runtime folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario/SnrFormat.h"
#include "scenario/SnrKeyStream.h"
#include "support/ArchiveFixture.h"
#include "support/GameRun.h"
#include "support/MesWndInstall.h"
#include "support/Process.h"
#include "support/TitleFixture.h"
#include "support/XvfbDisplay.h"
#include "tools/PxfEncode.h"
#include "tools/SnrAssembler.h"

namespace {

using archive_fixture::TempDir;

// Polls until the condition holds; the bound only keeps a broken test from hanging.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The names in a folder that start with `prefix`.
int CountFiles(const std::string& dir, const std::string& prefix)
{
    int count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) count += std::string(e->d_name).rfind(prefix, 0) == 0 ? 1 : 0;
        closedir(d);
    }
    return count;
}

std::string Assembled(const std::string& text)
{
    SnrAssembly assembly;
    std::string error;
    EXPECT_TRUE(AssembleScenario(text, assembly, error)) << error;
    return assembly.image;
}

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mInstall = mDir.native() + "/install";
        game_run::MakeInstall(mInstall, game_run::kWaitingScenario);
        if (HasFatalFailure()) return;
        title_fixture::PutTitle(mInstall, false);
        meswnd_install::PutMesWnd(mInstall);
        archive_fixture::MakeDir(mDir.native() + "/run");
    }

    test_process::Command Game(std::vector<std::string> args)
    {
        return game_run::HeadlessGame(mDir.native(), mInstall, args);
    }

    TempDir mDir;
    std::string mInstall;
};

TEST_F(GameProgramTest, RunsFramesAsksAndWritesNovelIni)
{
    test_process::Result r = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("message box [ミラヴェル] 終了しますか？"), std::string::npos) << r.err;
    std::string ini = archive_fixture::ReadBytes(mInstall + "/Novel.ini");
    for (const char* line : {"[System]", "NoneEffect=0", "FrameSpeed=1", "AltAndEnter=0", "SystemSE=1", "NonePause=0",
                             "BGMSmallVolume=0", "AlphaFlip=0"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
    // The headless window's place on its imaginary desktop would misplace the next real window.
    EXPECT_EQ(ini.find("Pos="), std::string::npos) << ini;

    // A place a real run saved is left as it was.
    ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/Novel.ini", "[MainWindow]\nPos=12,34\n"));
    r = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ini = archive_fixture::ReadBytes(mInstall + "/Novel.ini");
    EXPECT_NE(ini.find("Pos=12,34"), std::string::npos) << ini;
    EXPECT_NE(ini.find("AlphaFlip=0"), std::string::npos) << ini;
}

TEST_F(GameProgramTest, DumpsEveryPresentedFrame)
{
    std::string frames = mDir.native() + "/frames";
    archive_fixture::MakeDir(frames);
    test_process::Result r = test_process::Run(Game({"--frames", "4", "--dump-frames", frames}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", i);
        std::string png = archive_fixture::ReadBytes(frames + name);
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // IHDR: 800 x 600.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8));
    }
}

// The mixed sound as a WAV file: the sound device opens with the game and is released at its end,
// and headless the dump holds exactly the sample frames of the driven clock's time in between. N
// frames end in the wait after the last, (N + 1) * 30 ms after the device opened: 44.1 frames a
// millisecond. Read back by Python's wave module.
TEST_F(GameProgramTest, DumpsTheMixedSoundSampleExact)
{
    const char* kReadWav =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "f = w.readframes(w.getnframes())\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), len(f), f.count(0) == len(f))\n";
    struct Case {
        uint32_t frames;
        const char* expected;  // channels, bytes a sample, rate, frames, data bytes, all silent
    };
    const Case cases[] = {{10, "2 2 44100 14553 58212 True\n"}, {20, "2 2 44100 27783 111132 True\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string wav = mDir.native() + "/mix.wav";
        test_process::Result r = test_process::Run(Game({"--frames", std::to_string(c.frames), "--dump-audio", wav}));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        test_process::Result read = test_process::Run({{"python3", "-c", kReadWav, wav}, {}, "", "", {}});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, c.expected);
    }
    // A dump that cannot be written is said once; the game plays all the same.
    test_process::Result r = test_process::Run(Game({"--frames", "3", "--dump-audio", mDir.native() + "/no/such.wav"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const size_t said = r.err.find("game: cannot write the sound dump " + mDir.native() + "/no/such.wav\n");
    EXPECT_NE(said, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot write", r.err.find('\n', said)), std::string::npos) << r.err;
    // The option needs its file.
    EXPECT_EQ(test_process::Run(Game({"--dump-audio"})).exitCode, 2);
}

TEST_F(GameProgramTest, PlaysAnInputScript)
{
    std::string script = mDir.native() + "/input.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(
        script, "# a click in the middle of the picture\n20 mouse 400 300\n20 tap LBUTTON\n"));
    test_process::Result r = test_process::Run(Game({"--frames", "30", "--input", script}));
    EXPECT_EQ(r.exitCode, 0) << r.err;

    ASSERT_TRUE(archive_fixture::WriteBytes(script, "20 mouse 400 300\n21 press NOSUCHKEY\n"));
    r = test_process::Run(Game({"--frames", "30", "--input", script}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 2:"), std::string::npos) << r.err;
}

TEST_F(GameProgramTest, MissingSourceEndsWithItsMessage)
{
    ASSERT_EQ(rmdir((mInstall + "/SE").c_str()), 0);
    test_process::Result r = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.err.find("MainWindow:FileJoin\n連結ファイル SE を読み込めません。"), std::string::npos) << r.err;
}

// A fault inside a frame writes the trace ring to PLLog.txt and tells the player where it is.
TEST_F(GameProgramTest, FaultInsideAFrameWritesTheCrashLog)
{
    for (const char* kind : {"segv", "throw"}) {
        test_process::Command cmd = Game({"--frames", "50"});
        cmd.env.push_back({"PELORUS_TEST_FAULT", std::string("3:") + kind});
        // The sanitizer runtime would report the fault itself; the game's own handler must see it.
        cmd.env.push_back({"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1"});
        test_process::Result r = test_process::Run(cmd);
        EXPECT_EQ(r.exitCode, 255) << kind << "\n" << r.err;
        EXPECT_NE(r.err.find("予期せぬエラーが発生しました。\nエラーログを出力しました。\n"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("PLLog.txt"), std::string::npos);
        std::string log = archive_fixture::ReadBytes(mInstall + "/PLLog.txt");
        // "【実行ログ】\nOld\n" in Shift-JIS.
        EXPECT_EQ(log.substr(0, 17), std::string("\x81\x79\x8E\xC0\x8D\x73\x83\x8D\x83\x4F\x81\x7A\nOld\n"));
        // The last methods of the failing frame: its draw (a scenario frame traces more than the
        // ring holds, so the frame's first method has gone).
        EXPECT_NE(log.find(":CRootFlow::Draw\n"), std::string::npos) << kind;
        EXPECT_EQ(log.substr(log.size() - 4), "New\n");
        unlink((mInstall + "/PLLog.txt").c_str());
    }
}

// Headless runs have no window to raise: they take no single-instance lock, so a test or a script
// runs beside another run of the same game.
TEST_F(GameProgramTest, HeadlessRunsTakeNoLock)
{
    const std::string frames = mDir.native() + "/frames";
    test_process::Background first(Game({"--dump-frames", frames}));
    ASSERT_TRUE(WaitFor([&] { return Exists(frames + "/frame-000002.png"); })) << first.ReadErr();
    test_process::Result second = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("終了しますか"), std::string::npos) << "the second run played its frames\n" << second.err;
    EXPECT_EQ(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(CountFiles(mDir.native() + "/run", "MIRAVERU"), 0);
}

// A signal is the forced close: no question, the usual shut-down order, the settings written, exit 0.
TEST_F(GameProgramTest, SignalEndsTheGameInItsShutDownOrder)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string frames = mDir.native() + "/frames-" + std::to_string(sig);
        unlink((mInstall + "/Novel.ini").c_str());
        test_process::Background game(Game({"--dump-frames", frames}));
        ASSERT_TRUE(WaitFor([&] { return Exists(frames + "/frame-000002.png"); })) << game.ReadErr();
        test_process::Result r = game.Stop(sig);
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("game: signal " + std::to_string(sig) + " received"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("message box"), std::string::npos) << "no question\n" << r.err;
        const std::string ini = archive_fixture::ReadBytes(mInstall + "/Novel.ini");
        for (const char* line : {"[System]", "NoneEffect=0", "FrameSpeed=1", "AlphaFlip=0"})
            EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
}

// A folder for the frames that does not exist is made; one that cannot be made or is no folder
// ends the run at once with one message.
TEST_F(GameProgramTest, DumpFolderIsMadeOrRefusedAtStart)
{
    const std::string made = mDir.native() + "/new-frames";
    test_process::Result r = test_process::Run(Game({"--frames", "3", "--dump-frames", made}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Exists(made + "/frame-000003.png"));
    ASSERT_EQ(unlink((mInstall + "/Novel.ini").c_str()), 0);

    ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/a-file", "x"));
    struct Case {
        std::string dir;
        const char* why;
    };
    const Case cases[] = {
        {mDir.native() + "/no/such/parent", "No such file or directory"},
        {mDir.native() + "/a-file", "not a folder"},
    };
    for (const Case& c : cases) {
        r = test_process::Run(Game({"--frames", "3", "--dump-frames", c.dir}));
        EXPECT_EQ(r.exitCode, 2) << c.dir;
        EXPECT_EQ(r.err, "game: --dump-frames " + c.dir + ": " + c.why + "\n");
        EXPECT_FALSE(Exists(mInstall + "/Novel.ini")) << "the game did not start";
    }
}

// A first scenario that cannot be read: the player's box stays, the run fails, and standard error
// names the file and why.
TEST_F(GameProgramTest, FailedStartNamesTheFileAndWhy)
{
    std::string scrambled = Assembled("END\n");
    SnrScramble(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), "another game");
    std::string damaged = Assembled("END\n");
    damaged[kSnrLabelCountOffset + 3] = '\x7F';  // 2^30 labels and more in a file of a few bytes
    struct Case {
        const char* what;
        std::string bytes;  // empty: no START at all
        const char* why;
    };
    const Case cases[] = {
        {"missing", "", "not found"},
        {"short", std::string(kSnrHeaderSize - 1, 'P'), "damaged: shorter than a scenario file's header"},
        {"another key", scrambled, "not a scenario file, or scrambled with another game's key"},
        {"tables past the end", damaged, "damaged: its label and load-point tables run past the end of the file"},
    };
    const std::string start = mInstall + "/PXS/START.PXS";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(start.c_str());
        if (!c.bytes.empty()) {
            ASSERT_TRUE(archive_fixture::WriteBytes(start, c.bytes));
        }
        test_process::Result r = test_process::Run(Game({"--frames", "5"}));
        EXPECT_EQ(r.exitCode, 255) << r.err;
        EXPECT_NE(r.err.find("message box [ミラヴェル] データを読み込めませんでした。"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("game: cannot start: the first scenario START.PXS in ") + mInstall +
                             "/PXS: " + c.why + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("終了しますか"), std::string::npos) << "no question on a failed start";
    }
}

// Without a display a window cannot be had, and a driver that shows nothing is no display: the
// game says so at once instead of running unseen.
TEST_F(GameProgramTest, WithoutADisplayTheWindowBackendRefusesToStart)
{
    for (const char* driver : {"", "offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        test_process::Command cmd = Game({});
        cmd.args = {PELORUS_GAME_BIN};
        cmd.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        if (*driver) {
            cmd.env.push_back({"SDL_VIDEODRIVER", driver});
        } else {
            cmd.unset.push_back("SDL_VIDEODRIVER");
        }
        test_process::Result r = test_process::Run(cmd);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err.rfind("game: cannot open a display", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("use --headless"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(mInstall + "/Novel.ini"));
    }
}

TEST_F(GameProgramTest, LoadsTheDebuggerPlugInFromTheInstallFolder)
{
    std::string plugin = archive_fixture::ReadBytes(PELORUS_TEST_DEBUG_PLUGIN);
    ASSERT_FALSE(plugin.empty());
    ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/PLDebug.so", plugin));
    test_process::Command cmd = Game({"--frames", "3"});
    std::string log = mDir.native() + "/plugin.log";
    cmd.env.push_back({"PELORUS_TEST_PLUGIN_LOG", log});
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Between the two the first scenario reports its commands.
    const std::string calls = archive_fixture::ReadBytes(log);
    EXPECT_EQ(calls.rfind("PLDInitialize none\n", 0), 0u) << calls;
    ASSERT_GE(calls.size(), 11u);
    EXPECT_EQ(calls.substr(calls.size() - 11), "PLDRelease\n") << calls;
}

// START loops, branches and sets variables; the debugger plug-in of the install folder hears of
// every change with the value the arithmetic gives (worked out by hand: the Fibonacci numbers up
// to 144, then 144 * 100 / 7 truncated) and the wait's keys; the end goes to the title, so the only
// box is the close question when the frames run out.
TEST_F(GameProgramTest, TheFirstScenarioReportsEveryVariableChangeToTheDebuggerPlugIn)
{
    SnrAssembly start;
    std::string error;
    ASSERT_TRUE(
        AssembleScenario("MOV 0, 0\nMOV 1, 1\nMOV 2, 1\n"
                         "loop:\n"
                         "MOV 3, ($1 + $2)\nMOV 1, $2\nMOV 2, $3\nMOV 0, ($0 + 1)\n"
                         "IF $0, \"<\", 10, loop\n"
                         "MOV 4, ($2 * 100 / 7)\n"
                         "ATIMES 60\nAWAIT 0, 10, 11, 12, 13, 14\n"
                         "END\n",
                         start, error))
        << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/PXS/START.PXS", start.image));
    ASSERT_TRUE(
        archive_fixture::WriteBytes(mInstall + "/PLDebug.so", archive_fixture::ReadBytes(PELORUS_TEST_DEBUG_PLUGIN)));
    // The scenario runs in the title's place.
    test_process::Command cmd = Game({"--frames", "100", "--start", "START"});
    std::string log = mDir.native() + "/plugin.log";
    cmd.env.push_back({"PELORUS_TEST_PLUGIN_LOG", log});
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const size_t box = r.err.find("message box");
    EXPECT_NE(box, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message box", box + 1), std::string::npos) << "one box only\n" << r.err;
    EXPECT_NE(r.err.find("終了しますか"), std::string::npos) << r.err;

    std::vector<std::string> values;
    std::istringstream in(archive_fixture::ReadBytes(log));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PLDOnUpdateValue ", 0) == 0) values.push_back(line.substr(17));
    }
    const std::vector<std::string> expected = {
        "0 0",   "1 1",  "2 1",   "3 2",  "1 1",    "2 2",  "0 1",  "3 3",  "1 2",  "2 3",  "0 2",  "3 5",  "1 3",
        "2 5",   "0 3",  "3 8",   "1 5",  "2 8",    "0 4",  "3 13", "1 8",  "2 13", "0 5",  "3 21", "1 13", "2 21",
        "0 6",   "3 34", "1 21",  "2 34", "0 7",    "3 55", "1 34", "2 55", "0 8",  "3 89", "1 55", "2 89", "0 9",
        "3 144", "1 89", "2 144", "0 10", "4 2057", "10 0", "11 0", "12 0", "13 0", "14 0"};
    EXPECT_EQ(values, expected);
}

// Samples pixels of the dumped frames: for each frame-NNNNNN.png of the folder (in order), one line
// "NUMBER R,G,B R,G,B ..." at the points given. The frames are decoded by ffmpeg, which shares
// nothing with the game.
constexpr char kSampleFrames[] = R"(
import os, subprocess, sys
folder, points = sys.argv[1], [tuple(map(int, p.split(','))) for p in sys.argv[2:]]
for name in sorted(f for f in os.listdir(folder) if f.endswith('.png')):
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', os.path.join(folder, name), '-f', 'rawvideo',
                          '-pix_fmt', 'rgba', '-'], check=True, capture_output=True).stdout
    out = [name[6:12]]
    for x, y in points:
        at = (y * 800 + x) * 4
        out.append('%d,%d,%d' % tuple(raw[at:at + 3]))
    print(' '.join(out))
)";

// START loads pictures into layers, places them and fades the page in, then moves the box and
// cuts to the new page: the dumped frames show black, then the fade, the blue picture with the red
// box, then the box at its new place.
TEST_F(GameProgramTest, TheFirstScenarioDumpsFramesOfItsLayersAndTransitions)
{
    auto picture = [&](const std::string& name, int w, int h, uint32_t colour) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
        std::string bytes, error;
        ASSERT_TRUE(PxfEncode(pixels.data(), w, h, 0,
                              {SprtInfo{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0}}, 4, bytes,
                              error))
            << error;
        ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/PXF/" + name + ".PXF", bytes));
    };
    picture("BG", 800, 600, 0xFF0000FFu);
    picture("BOX", 100, 100, 0xFFFF0000u);
    SnrAssembly start;
    std::string error;
    ASSERT_TRUE(
        AssembleScenario("IMREAD 0, \"BG\"\nLYIMAGE 0, 0\nLYIMAGE 1, \"BOX\"\nLYPOS 1, 200, 150, 0\n"
                         "OVERLAP 1, 300\n"
                         "LYIMAGE 0, \"BG\"\nLYIMAGE 1, \"BOX\"\nLYPOS 1, 500, 300, 0\nOVERLAP 0, 0\n"
                         "ATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n",
                         start, error))
        << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/PXS/START.PXS", start.image));
    const std::string frames = mDir.native() + "/frames";
    archive_fixture::MakeDir(frames);
    // The scenario runs in the title's place.
    test_process::Result r = test_process::Run(Game({"--frames", "30", "--dump-frames", frames, "--start", "START"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // Inside the first box, inside the second, and on the background only.
    test_process::Result s = test_process::Run(
        {{"python3", "-c", kSampleFrames, frames, "250,200", "550,350", "700,50"}, {}, "", "", {}});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    // A channel "full" within what the blend of a layer over the black page rounds away.
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    auto parse = [](const std::string& text) {
        Rgb c;
        std::sscanf(text.c_str(), "%d,%d,%d", &c.r, &c.g, &c.b);
        return c;
    };
    auto full = [](int v) { return v >= 240; };
    auto isBlack = [](const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; };
    auto isRed = [&](const Rgb& c) { return full(c.r) && c.g == 0 && c.b == 0; };
    auto isBlue = [&](const Rgb& c) { return c.r == 0 && c.g == 0 && full(c.b); };
    enum Phase { kBlack, kFading, kFirst, kSecond };
    std::vector<Phase> phases;
    std::vector<int> fade;
    std::istringstream in(s.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string number, t1, t2, t3;
        fields >> number >> t1 >> t2 >> t3;
        const Rgb box1 = parse(t1), box2 = parse(t2), bg = parse(t3);
        Phase phase = kFading;
        if (isBlack(box1) && isBlack(box2) && isBlack(bg)) phase = kBlack;
        if (isRed(box1) && isBlue(box2) && isBlue(bg)) phase = kFirst;
        if (isBlue(box1) && isRed(box2) && isBlue(bg)) phase = kSecond;
        if (phase == kFading) {
            // Part of the way from black to the new page: red rising in the box, blue outside.
            EXPECT_TRUE(box1.r > 0 && box1.g == 0 && box1.b == 0) << line;
            EXPECT_TRUE(bg.b == box1.r && bg.r == 0 && bg.g == 0) << line;
            fade.push_back(box1.r);
        }
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    }
    // 301 ms at 30 ms a frame: about 255 x 30 / 301 = 25.4 more each frame.
    ASSERT_GE(fade.size(), 8u);
    for (size_t i = 1; i < fade.size(); ++i) EXPECT_NEAR(fade[i] - fade[i - 1], 25.4, 2.0) << i;
    EXPECT_EQ(phases, (std::vector<Phase>{kBlack, kFading, kFirst, kSecond})) << s.out;
}

}  // namespace
