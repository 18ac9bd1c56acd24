// The demo played through headless by its input script demo/playthrough.txt, from the opening
// movie and the title through both endings: a quick save before the choice on the selection
// screen, the first ending, the title's Load of that slot, the other choice and the other ending,
// then the option screen, the extras and End. Checked afterwards: what the debugger plug-in was
// told (the scenario files in turn, the choices' variables), the read marks and scene flags in
// CONFIG.SAV (as pelorus-data save-info prints them), chosen frames against the demo's drawn
// pictures and the opening movie's known colours, and sound where music, voices and effects play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/FramePixels.h"
#include "support/Process.h"
#include "support/WavFile.h"

namespace {

using frame_pixels::Channel;
using frame_pixels::Decode;
using frame_pixels::Near;
using frame_pixels::Pixels;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The root mean square of the sound's samples from frame `first` to frame `last` of the game
// (frames of 30 ms from 1, 44.1 stereo samples a millisecond).
double Level(const wav_file::Sound& s, int first, int last)
{
    const uint64_t from = static_cast<uint64_t>(first - 1) * 30 * 441 / 10 * 2;
    const uint64_t to = std::min<uint64_t>(static_cast<uint64_t>(last) * 30 * 441 / 10 * 2, s.samples.size());
    if (to <= from) return 0;
    double sum = 0;
    for (uint64_t i = from; i < to; ++i) sum += static_cast<double>(s.samples[i]) * s.samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

class Playthrough : public testing::Test {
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
        ASSERT_TRUE(archive_fixture::WriteBytes(mInstall + "/PLDebug.so",
                                                archive_fixture::ReadBytes(PELORUS_TEST_DEBUG_PLUGIN)));
        mFrames = mDir.native() + "/frames";
        archive_fixture::MakeDir(mDir.native() + "/run");
        test_process::Command cmd;
        cmd.args = {PELORUS_GAME_BIN, "--headless",
                    "--frames",       "3300",
                    "--input",        std::string(PELORUS_SOURCE_DIR) + "/demo/playthrough.txt",
                    "--dump-frames",  mFrames,
                    "--dump-audio",   mDir.native() + "/mix.wav"};
        cmd.cwd = mInstall;
        cmd.env = {{"XDG_CONFIG_HOME", mDir.native() + "/config"},
                   {"XDG_RUNTIME_DIR", mDir.native() + "/run"},
                   {"PELORUS_TEST_PLUGIN_LOG", mDir.native() + "/plugin.log"},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
        mRun = test_process::Run(cmd);
    }

    bool Frame(int n, Pixels& out) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        return Decode(mFrames + name, out);
    }

    archive_fixture::TempDir mDir;
    std::string mInstall;
    std::string mFrames;
    test_process::Result mRun;
};

TEST_F(Playthrough, BothEndingsFromTheTitleBackToEnd)
{
    ASSERT_EQ(mRun.exitCode, 0) << mRun.err;
    // End and its question closed the game before the frame limit.
    Pixels f;
    EXPECT_TRUE(Frame(2930, f));
    EXPECT_FALSE(Frame(3300, f)) << "the game did not end on the title's End";

    // The scenario files and the choices' variables in turn, as the plug-in was told them. A
    // variable's own report stands alone; the screens also report whole ranges at once (the title's
    // new game, a load), which are left out here. Variable 10 (the ending) is set to -1 before the
    // selection screen, which writes its answer without a report; variable 11 is the window's
    // choice: TAKE HER HAND (0) first, WALK ON (1) after the load.
    const std::vector<std::string> log = Lines(archive_fixture::ReadBytes(mDir.native() + "/plugin.log"));
    const std::string value = "PLDOnUpdateValue ";
    const auto indexOf = [&](size_t i) {
        return i < log.size() && log[i].rfind(value, 0) == 0 ? std::atoi(log[i].c_str() + value.size()) : -100;
    };
    std::vector<std::string> events;
    size_t positionsAfterLoad = 0;
    int files = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.rfind("PLDOnSnrFileChange ", 0) == 0) {
            events.push_back(line.substr(19));
            ++files;
        } else if (line.rfind("PLDOnSnrCmdChange ", 0) == 0 && files == 4) {
            ++positionsAfterLoad;
        } else if (line.rfind(value, 0) == 0) {
            const int index = indexOf(i);
            const bool alone = (i == 0 || indexOf(i - 1) != index - 1) && indexOf(i + 1) != index + 1;
            if (alone && (index == 10 || index == 11)) {
                const std::string rest = line.substr(value.size());
                events.push_back("$" + rest.substr(0, rest.find(' ')) + "=" + rest.substr(rest.find(' ') + 1));
            }
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"START", "CH02", "$10=-1", "CH03", "$11=0", "CH02", "$10=-1", "CH03",
                                                "$11=1"}));
    EXPECT_GT(positionsAfterLoad, 10u) << "the scenario's place after the load";

    // What CONFIG.SAV holds: every message of START (0-14) and CH02 (0-13, both sides of the
    // selection screen's choice) read; in CH03 both endings, all but perhaps one of the two lines
    // drawn at random; the replayable scene and the two endings' pictures.
    test_process::Command info;
    info.args = {PELORUS_DATA_BIN, "save-info", mInstall + "/SAVE/CONFIG.SAV"};
    const test_process::Result saved = test_process::Run(info);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_NE(saved.out.find("START: 1024 bytes, 15 messages read"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("CH02: 1024 bytes, 14 messages read"), std::string::npos) << saved.out;
    EXPECT_TRUE(saved.out.find("CH03: 1024 bytes, 18 messages read") != std::string::npos ||
                saved.out.find("CH03: 1024 bytes, 19 messages read") != std::string::npos)
        << saved.out;
    EXPECT_NE(saved.out.find("scenes seen 1 of"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("CG seen     2 of"), std::string::npos) << "both endings' pictures\n" << saved.out;
    EXPECT_TRUE(std::filesystem::exists(mInstall + "/SAVE/GAME00.SAV"));

    // The opening movie's three flat colours, then the classroom alone before the window opens.
    const uint32_t colours[] = {0x203080, 0xE08040, 0xF0E0C0};
    const int movieFrames[] = {15, 35, 55};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Frame(movieFrames[i], f)) << movieFrames[i];
        for (int at : {300 * 800 + 400, 100 * 800 + 100, 500 * 800 + 700})
            EXPECT_TRUE(Near(f[at], colours[i], 6)) << movieFrames[i] << " " << std::hex << f[at];
    }
    const std::string drawn = std::string(PELORUS_DEMO_SETUP) + "/../work/drawn/PXF/";
    Pixels classroom, title;
    ASSERT_TRUE(Decode(drawn + "BG01.png", classroom));
    ASSERT_TRUE(Decode(drawn + "TITLE.png", title));
    ASSERT_TRUE(Frame(370, f));
    int differ = 0;
    for (size_t i = 0; i < f.size(); i += 7) differ += !Near(f[i], classroom[i], 4);
    EXPECT_EQ(differ, 0) << "the classroom alone";
    // The title comes back after each ending's closing reel.
    for (int n : {1640, 2660}) {
        ASSERT_TRUE(Frame(n, f)) << n;
        EXPECT_TRUE(Near(f[300 * 800 + 400], title[300 * 800 + 400], 2)) << n << " " << std::hex << f[300 * 800 + 400];
    }

    // Sound: the opening's tone, the classroom's music and voices, the rooftop's rain and music,
    // the street's music; the sound dump covers the whole run.
    const wav_file::Sound mix = wav_file::Read(mDir.native() + "/mix.wav");
    ASSERT_EQ(mix.channels, 2);
    ASSERT_EQ(mix.rate, 44100);
    struct Window {
        int first, last;
        const char* what;
    } windows[] = {{5, 55, "the opening movie"},
                   {400, 700, "scene 1"},
                   {830, 1080, "scene 2"},
                   {1220, 1330, "scene 3"},
                   {1840, 1880, "scene 2 after the load"},
                   {2200, 2380, "scene 3 again"}};
    for (const Window& w : windows) EXPECT_GT(Level(mix, w.first, w.last), 100.0) << w.what;
}

}  // namespace
