// The demo's built data, read back with pelorus-data and independent tools (ffprobe, the bytes
// of the files): every data source is there in its layout, the story's scenario files are scrambled
// and build back to the same bytes, the scenarios use every transition kind and every layer action
// kind, and every picture, sound, voice and movie they name is a member of its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/Process.h"

namespace {

const std::string kSetup = PELORUS_DEMO_SETUP;

test_process::Result Data(const std::vector<std::string>& args)
{
    test_process::Command cmd;
    cmd.args = {PELORUS_DATA_BIN};
    cmd.args.insert(cmd.args.end(), args.begin(), args.end());
    return test_process::Run(cmd);
}

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The member names of a source, upper-cased, from pelorus-data list (one "SIZE<tab>NAME" a line).
std::set<std::string> Members(const std::string& source)
{
    std::set<std::string> names;
    const test_process::Result r = Data({"list", kSetup + "/" + source});
    EXPECT_EQ(r.exitCode, 0) << source << ": " << r.err;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) names.insert(Upper(line.substr(tab + 1)));
    }
    return names;
}

std::string Dump(const std::string& member)
{
    const test_process::Result cat = Data({"cat", kSetup + "/PXS", member});
    EXPECT_EQ(cat.exitCode, 0) << member << ": " << cat.err;
    archive_fixture::TempDir dir;
    const std::string file = dir.native() + "/" + member;
    EXPECT_TRUE(archive_fixture::WriteBytes(file, cat.out));
    const test_process::Result dump = Data({"snr-dump", file});
    EXPECT_EQ(dump.exitCode, 0) << member << ": " << dump.err;
    return dump.out;
}

// Every match of group 1 of the pattern in the text.
std::vector<std::string> All(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> out;
    const std::regex re(pattern, std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1].str());
    }
    return out;
}

const char* const kStory[] = {"START", "CH02", "CH03"};

TEST(DemoData, EverySourceInItsLayout)
{
    struct Case {
        const char* source;
        std::string magic;  // the first bytes of an archive; empty for a folder
    };
    const Case cases[] = {
        {"DATA", std::string("QVPAK\0", 6)},
        {"PXF", std::string("PXCFILE\0", 8)},
        {"PXS", std::string("QVPAK\0", 6)},
        {"SE", ""},
        {"BGM", "VX2ARC10"},
        {"VOICE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string path = kSetup + "/" + c.source;
        if (c.magic.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(path));
        } else {
            ASSERT_TRUE(std::filesystem::is_regular_file(path));
            EXPECT_EQ(archive_fixture::ReadBytes(path).substr(0, c.magic.size()), c.magic);
        }
        EXPECT_FALSE(Members(c.source).empty());
    }
}

TEST(DemoData, StoryScenariosAreScrambledAndBuildBack)
{
    for (const char* name : kStory) {
        SCOPED_TRACE(name);
        const std::string member = std::string(name) + ".PXS";
        const test_process::Result cat = Data({"cat", kSetup + "/PXS", member});
        ASSERT_EQ(cat.exitCode, 0) << cat.err;
        const std::string text = Dump(member);
        EXPECT_NE(text.find("\n.scramble\n"), std::string::npos);
        archive_fixture::TempDir dir;
        const std::string source = dir.native() + "/dump.txt", built = dir.native() + "/built.pxs";
        ASSERT_TRUE(archive_fixture::WriteBytes(source, text));
        const test_process::Result build = Data({"snr-build", source, built});
        ASSERT_EQ(build.exitCode, 0) << build.err;
        EXPECT_EQ(archive_fixture::ReadBytes(built), cat.out);
    }
}

TEST(DemoData, EveryTransitionAndActionKind)
{
    std::set<int> transitions, actions;
    for (const std::string& member : Members("PXS")) {
        if (!member.ends_with(".PXS")) continue;
        const std::string text = Dump(member);
        for (const std::string& k : All(text, R"re(^\s*OVERLAP (-?\d+))re")) transitions.insert(std::stoi(k));
        for (const std::string& k : All(text, R"re(^\s*ACTMAKE -?\d+, (-?\d+))re")) actions.insert(std::stoi(k));
    }
    std::set<int> allTransitions, allActions;
    for (int k = 0; k < 15; ++k) allTransitions.insert(k);
    for (int k = 0; k < 5; ++k) allActions.insert(k);
    EXPECT_EQ(transitions, allTransitions);
    EXPECT_EQ(actions, allActions);
}

TEST(DemoData, EveryNamedFileIsThere)
{
    std::map<std::string, std::set<std::string>> members;
    for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) members[s] = Members(s);
    // Each pattern's group 1 is a name; the source and the extension it gets when it has none.
    struct Use {
        const char* pattern;
        const char* source;
        const char* extension;
    };
    const Use uses[] = {
        {R"re(^\s*(?:IMREAD|LYIMAGE) \d+, "([^"]+)")re", "PXF", ".PXF"},
        {R"re(^\s*SELECT \d+, "([^"]+)")re", "PXF", ".PXF"},
        {R"re(^\s*SELITEM \d+, "([^"]+)")re", "PXF", ".PXF"},
        {R"re(^\s*SELITEM (?:[^,]+, ){7}"([^"]+)")re", "DATA", ".DAT"},
        {R"re(^\s*SELRUN \d+, \d+, "([^"]+)")re", "PXF", ".PXF"},
        {R"re(^\s*SELRUN \d+, \d+, "[^"]+", "([^"]+)")re", "DATA", ".DAT"},
        {R"re(^\s*OVERLAP [235], \d+, (?:\d+, )?"([^"]+)")re", "PXF", ".PXF"},
        {R"re(^\s*ACTMAKE \d+, 3, (?:-?\d+, ){4}"([^"]+)")re", "PXF", ".PXF"},
        {R"re(^\s*(?:BGMLIST \d+,|BGMPLAY) "([^"]+)")re", "BGM", ".OGG"},
        {R"re(^\s*(?:SEREAD \d+,|SEPLAY) "([^"]+)")re", "SE", ".OGG"},
        {R"re(^\s*MSG \d+, -?\d+, "([^"]+)")re", "VOICE", ".OGG"},
        {R"re(^\s*(?:MESVPLAY \d+,|VOICEPLAY) "([^"]+)")re", "VOICE", ".OGG"},
        {R"re(^\s*(?:MOVIE|MOVIELOOP|MOVIERATE|MOVIEPAUSE) "([^"]+)")re", "DATA", ".DAT"},
        {R"re(^\s*LS "([^"]+)")re", "PXS", ".PXS"},
    };
    size_t named = 0;
    for (const char* name : kStory) {
        const std::string text = Dump(std::string(name) + ".PXS");
        for (const Use& use : uses) {
            for (std::string file : All(text, use.pattern)) {
                file = Upper(file);
                // Movies are taken by the movie images and the movie screen from DATA under their own
                // names; images without an extension get their source's.
                if (file.find('.') == std::string::npos) file += use.extension;
                const std::string source = file.ends_with(".MPG") ? "DATA" : use.source;
                EXPECT_TRUE(members[source].count(file)) << name << " names " << file << ", not in " << source;
                ++named;
            }
        }
        // Voices by list number: the prefix of VOICELIST entry i and the number in four digits.
        std::map<int, std::string> prefixes;
        for (const char* s : kStory) {
            const std::string t = Dump(std::string(s) + ".PXS");
            const std::regex re(R"re(^\s*VOICELIST (\d+), "([^"]+)")re", std::regex::multiline);
            for (auto it = std::sregex_iterator(t.begin(), t.end(), re); it != std::sregex_iterator(); ++it) {
                prefixes[std::stoi((*it)[1].str())] = (*it)[2].str();
            }
        }
        const std::regex listed(R"re(^\s*VOICEPLAY (\d+), (\d+), )re", std::regex::multiline);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), listed); it != std::sregex_iterator(); ++it) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04d", std::stoi((*it)[2].str()));
            const std::string file = Upper(prefixes[std::stoi((*it)[1].str())]) + digits + ".OGG";
            EXPECT_TRUE(members["VOICE"].count(file)) << name << " plays " << file;
            ++named;
        }
    }
    EXPECT_GT(named, 40u);
}

TEST(DemoData, SoundsAreVorbisAndMoviesMpeg1)
{
    // The first Ogg page of a Vorbis stream holds the identification header "\x01vorbis".
    for (const char* source : {"BGM", "SE", "VOICE"}) {
        for (const std::string& name : Members(source)) {
            if (!name.ends_with(".OGG")) continue;
            SCOPED_TRACE(std::string(source) + "/" + name);
            const test_process::Result cat = Data({"cat", kSetup + "/" + source, name});
            ASSERT_EQ(cat.exitCode, 0) << cat.err;
            const std::string& bytes = cat.out;
            ASSERT_GT(bytes.size(), 64u);
            EXPECT_EQ(bytes.substr(0, 4), "OggS");
            EXPECT_EQ(bytes.substr(28, 7), "\x01vorbis");
        }
    }
    for (const char* movie : {"OP.MPG", "TV.MPG"}) {
        SCOPED_TRACE(movie);
        const test_process::Result cat = Data({"cat", kSetup + "/DATA", movie});
        ASSERT_EQ(cat.exitCode, 0) << cat.err;
        archive_fixture::TempDir dir;
        const std::string file = dir.native() + "/" + movie;
        ASSERT_TRUE(archive_fixture::WriteBytes(file, cat.out));
        test_process::Command probe;
        probe.args = {"ffprobe", "-v",      "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                      "-of",     "csv=p=0", file};
        const test_process::Result r = test_process::Run(probe);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "mpeg1video\n");
    }
}

}  // namespace
