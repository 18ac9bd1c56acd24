// The demo's built data, read back with pelorus-data and independent tools (ffprobe, the bytes
// of the files): every data source is there in its layout, the story's scenario files are scrambled
// and build back to the same bytes, the scenarios use every transition kind and every layer action
// kind, and every picture, sound, voice and movie they name is a member of its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

// One command of a dumped scenario: its name and its parameters, texts without their quotes.
struct Param {
    bool text = false;
    std::string value;
};
struct Command {
    std::string name;
    std::vector<Param> params;
};

// The commands of snr-dump's text (labels, load points, directives and comments left out).
std::vector<Command> Commands(const std::string& dump)
{
    std::vector<Command> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == ';' || line[i] == '.' || line.back() == ':') continue;
        Command c;
        const size_t nameEnd = std::min(line.find(' ', i), line.size());
        c.name = line.substr(i, nameEnd - i);
        i = nameEnd;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
            if (i >= line.size() || line[i] == ';') break;
            Param p;
            if (line[i] == '"') {
                p.text = true;
                for (++i; i < line.size() && line[i] != '"'; ++i) {
                    if (line[i] == '\\' && i + 1 < line.size()) p.value += line[i++];
                    p.value += line[i];
                }
                ++i;
            } else {
                const size_t end = std::min(line.find(',', i), line.size());
                p.value = line.substr(i, end - i);
                while (!p.value.empty() && p.value.back() == ' ') p.value.pop_back();
                i = end;
            }
            c.params.push_back(p);
        }
        out.push_back(c);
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
        for (const Command& c : Commands(Dump(member))) {
            if (c.name == "OVERLAP" && !c.params.empty()) transitions.insert(std::stoi(c.params[0].value));
            if (c.name == "ACTMAKE" && c.params.size() >= 2) actions.insert(std::stoi(c.params[1].value));
        }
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
    // The text parameter that names a file (kAnyText: every text parameter), its source and the
    // extension a name without one gets.
    constexpr size_t kAnyText = 99;
    struct Use {
        const char* command;
        size_t index;
        const char* source;
        const char* extension;
    };
    const Use uses[] = {
        {"IMREAD", 1, "PXF", ".PXF"},      {"LYIMAGE", 1, "PXF", ".PXF"},        {"SELECT", 1, "PXF", ".PXF"},
        {"SELITEM", 1, "PXF", ".PXF"},     {"SELITEM", 7, "DATA", ".DAT"},       {"SELRUN", 2, "PXF", ".PXF"},
        {"SELRUN", 3, "DATA", ".DAT"},     {"OVERLAP", kAnyText, "PXF", ".PXF"}, {"ACTMAKE", kAnyText, "PXF", ".PXF"},
        {"BGMLIST", 1, "BGM", ".OGG"},     {"BGMPLAY", 0, "BGM", ".OGG"},        {"SEREAD", 1, "SE", ".OGG"},
        {"SEPLAY", 0, "SE", ".OGG"},       {"MSG", 2, "VOICE", ".OGG"},          {"MESVPLAY", 1, "VOICE", ".OGG"},
        {"VOICEPLAY", 0, "VOICE", ".OGG"}, {"MOVIE", 0, "DATA", ".DAT"},         {"MOVIELOOP", 0, "DATA", ".DAT"},
        {"MOVIERATE", 0, "DATA", ".DAT"},  {"MOVIEPAUSE", 0, "DATA", ".DAT"},    {"LS", 0, "PXS", ".PXS"},
    };
    std::map<std::string, std::vector<Command>> story;
    std::map<int, std::string> prefixes;  // the voice list, filled in any of the files
    for (const char* name : kStory) {
        story[name] = Commands(Dump(std::string(name) + ".PXS"));
        for (const Command& c : story[name]) {
            if (c.name == "VOICELIST" && c.params.size() == 2)
                prefixes[std::stoi(c.params[0].value)] = c.params[1].value;
        }
    }
    size_t named = 0;
    auto check = [&](const std::string& where, std::string file, const char* source, const char* extension) {
        file = Upper(file);
        // Movies are taken by the movie images and the movie screen from DATA under their own names.
        if (file.find('.') == std::string::npos) file += extension;
        const std::string from = file.ends_with(".MPG") ? "DATA" : source;
        EXPECT_TRUE(members[from].count(file)) << where << " names " << file << ", not in " << from;
        ++named;
    };
    for (const auto& [name, commands] : story) {
        for (const Command& c : commands) {
            for (const Use& use : uses) {
                if (c.name != use.command) continue;
                for (size_t i = 0; i < c.params.size(); ++i) {
                    const Param& p = c.params[i];
                    if (p.text && !p.value.empty() && (use.index == kAnyText || use.index == i)) {
                        check(name, p.value, use.source, use.extension);
                    }
                }
            }
            // A voice by list number: the prefix of the list entry and the number in four digits.
            if (c.name == "VOICEPLAY" && c.params.size() == 3 && !c.params[0].text) {
                char digits[8];
                std::snprintf(digits, sizeof digits, "%04d", std::stoi(c.params[1].value));
                check(name, prefixes[std::stoi(c.params[0].value)] + digits, "VOICE", ".OGG");
            }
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
