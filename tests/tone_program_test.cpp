// pelorus-tone, the build-time tone writer: its files decoded by oggdec (vorbis-tools) hold exactly
// the notes' length in each channel layout, a sine has its frequency, the same arguments write the
// same bytes, and bad arguments write nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/Process.h"

namespace {

test_process::Result Tone(const std::vector<std::string>& args)
{
    test_process::Command cmd;
    cmd.args = {PELORUS_TONE_BIN};
    cmd.args.insert(cmd.args.end(), args.begin(), args.end());
    return test_process::Run(cmd);
}

// The file decoded to 16-bit samples by oggdec.
std::vector<int16_t> Decode(const std::string& ogg, const std::string& raw)
{
    test_process::Command cmd;
    cmd.args = {"oggdec", "-Q", "-R", "-o", raw, ogg};
    const test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = archive_fixture::ReadBytes(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(ToneProgram, LengthsAndChannels)
{
    struct Case {
        std::vector<std::string> args;
        int channels;
        size_t frames;  // at 22050 Hz: a note of MS milliseconds is MS * 22050 / 1000 frames, rounded down
    };
    const Case cases[] = {
        {{"sine:440:1000"}, 1, 22050},
        {{"--channels", "2", "sine:262+330+392:500:0.6", "rest:0:250", "noise:0:250"}, 2, 11025 + 5512 + 5512},
        {{"--repeat", "3", "square:220:100", "triangle:330:100"}, 1, 3 * (2205 + 2205)},
        {{"--rate", "44100", "sine:1000:20"}, 1, 882},
    };
    archive_fixture::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::string ogg = dir.native() + "/t.ogg", raw = dir.native() + "/t.raw";
        std::vector<std::string> args = {ogg};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test_process::Result r = Tone(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Decode(ogg, raw).size(), c.frames * c.channels);
    }
}

TEST(ToneProgram, SineFrequencyAndSameBytes)
{
    archive_fixture::TempDir dir;
    const std::string a = dir.native() + "/a.ogg", b = dir.native() + "/b.ogg";
    ASSERT_EQ(Tone({a, "sine:440:1000:0.8"}).exitCode, 0);
    ASSERT_EQ(Tone({b, "sine:440:1000:0.8"}).exitCode, 0);
    EXPECT_EQ(archive_fixture::ReadBytes(a), archive_fixture::ReadBytes(b));
    // A 440 Hz sine crosses zero upwards 440 times a second.
    const std::vector<int16_t> s = Decode(a, dir.native() + "/a.raw");
    ASSERT_EQ(s.size(), 22050u);
    int rises = 0;
    for (size_t i = 1; i < s.size(); ++i) rises += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(rises, 440, 3);
}

TEST(ToneProgram, BadArgumentsWriteNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"hum:440:100"},    {"sine:440"},
        {"sine:abc:100"},   {"sine:440:0"},
        {"sine:440:100:2"}, {"--channels", "3", "sine:440:100"},
        {"--rate"},         {},
    };
    archive_fixture::TempDir dir;
    const std::string out = dir.native() + "/bad.ogg";
    for (const std::vector<std::string>& c : cases) {
        SCOPED_TRACE(c.empty() ? "no notes" : c.front());
        std::vector<std::string> args = {out};
        args.insert(args.end(), c.begin(), c.end());
        const test_process::Result r = Tone(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: pelorus-tone"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
