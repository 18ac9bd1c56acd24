/*
 * Checks how ProfileGetString and ProfileSetString read and edit an INI-style settings file, using
 * real files in a temporary directory. SetUp makes a new directory for each test and turns the
 * file's path into an engine path. The tests reach the functions through that engine path and the
 * raw bytes through the native one, so what a write leaves in the file is compared byte by byte.
 * The rules they fix are names matched without regard to ASCII case, the first match winning,
 * values cut at 255 bytes, and edits that keep the other lines.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/pelorus-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        auto engine = platform::EnginePath(mDir + "/Novel.ini");
        ASSERT_TRUE(engine);
        mIni = *engine;
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next read. Binary mode keeps the line ends as given.
    void Put(const std::string& bytes) { std::ofstream(mDir + "/Novel.ini", std::ios::binary) << bytes; }
    std::string Contents()
    {
        std::ifstream in(mDir + "/Novel.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // DEF occurs as a value in none of the files, so a missing key can be told from a key with an
    // empty value.
    std::string Get(const char* section, const char* key, const char* def = "DEF")
    {
        return platform::ProfileGetString(section, key, def, mIni);
    }
    bool Set(const char* section, const char* key, const std::string& value)
    {
        return platform::ProfileSetString(section, key, value, mIni);
    }

    std::string mDir;
    std::string mIni;  // engine path of the settings file
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    EXPECT_EQ(Get("System", "NoneEffect", "0"), "0");
    EXPECT_FALSE(std::filesystem::exists(mDir + "/Novel.ini"));  // reading creates nothing

    Put("[System]\r\nNoneEffect=1\r\n");
    EXPECT_EQ(Get("System", "NoneEffect"), "1");
    EXPECT_EQ(Get("System", "FrameSpeed", "1"), "1");
    EXPECT_EQ(Get("MainWindow", "Pos", "centre"), "centre");
    // A default longer than a value may be is cut like one.
    EXPECT_EQ(Get("MainWindow", "Pos", std::string(300, 'd').c_str()), std::string(255, 'd'));
}

TEST_F(ProfileTest, ReadsValuesAsTheFileHasThem)
{
    // Non-numeric values come back as text: parsing is the caller's business. The file mixes line
    // ends, lacks a final line end, and keys before any section belong to none.
    Put("Stray=x\n"
        "; comment=no\n"
        "[system]\r\n"
        "  frameSPEED  =  abc def \t\r\n"
        "NoEquals\n"
        "Empty=\n"
        "[MainWindow]\n"
        "Pos=10,20");
    // Blanks around the key and the value are dropped, the one inside the value stays, and section
    // and key match in any case.
    EXPECT_EQ(Get("SYSTEM", "FrameSpeed"), "abc def");
    // A key with nothing after its equals sign exists and has an empty value; a line without the
    // sign, as in the next check, is no key at all.
    EXPECT_EQ(Get("System", "Empty"), "");
    EXPECT_EQ(Get("System", "NoEquals"), "DEF");
    EXPECT_EQ(Get("System", "Pos"), "DEF");  // keys of the next section are not this one's
    EXPECT_EQ(Get("mainwindow", "POS"), "10,20");
    EXPECT_EQ(Get("", "Stray"), "DEF");
    EXPECT_EQ(Get("System", "; comment"), "DEF");
}

TEST_F(ProfileTest, FirstSectionAndFirstKeyWin)
{
    // The third header matches the first when case is ignored, but its keys are never reached: j
    // is found nowhere although the file has it.
    Put("[A]\nk=1\nk=2\n[B]\nk=3\n[a]\nk=4\nj=5\n");
    EXPECT_EQ(Get("A", "k"), "1");
    EXPECT_EQ(Get("a", "j"), "DEF");  // only the first [A] is searched
}

TEST_F(ProfileTest, ShiftJisTrailBytesAreNeitherFoldedNorSyntax)
{
    // "ゾ" is 83 5D (a ']' trail byte); "ア" is 83 41 and "ヂ" is 83 61, which differ only by the
    // case of their trail byte's ASCII look-alike.
    Put("[\x83\x5D]\n\x83\x41=A\n[x]\n");
    EXPECT_EQ(Get("\x83\x5D", "\x83\x41"), "A");
    // Folding byte by byte would turn the trail byte 41 into 61 and find the wrong key.
    EXPECT_EQ(Get("\x83\x5D", "\x83\x61"), "DEF");
}

TEST_F(ProfileTest, LongValuesAreCutTo255Bytes)
{
    // 254 letters and a two-byte character make 256 bytes. A cut at 255 would fall inside the
    // character, so the whole character goes and 254 bytes remain.
    Put("[S]\r\nLong=" + std::string(300, 'v') +
        "\r\n"
        "Kanji=" +
        std::string(254, 'a') + "\x83\x41" + "\r\n");
    EXPECT_EQ(Get("S", "Long"), std::string(255, 'v'));
    // Half of "ア" is not kept.
    EXPECT_EQ(Get("S", "Kanji"), std::string(254, 'a'));
}

TEST_F(ProfileTest, WritingCreatesTheFileAndSections)
{
    ASSERT_TRUE(Set("System", "NoneEffect", "1"));
    EXPECT_EQ(Contents(), "[System]\r\nNoneEffect=1\r\n");
    ASSERT_TRUE(Set("system", "FrameSpeed", "1"));
    ASSERT_TRUE(Set("MainWindow", "Pos", "100,200"));
    // A new file gets CRLF line ends. The lower-case system found the section already there, so
    // FrameSpeed joined it and the header kept its spelling.
    EXPECT_EQ(Contents(), "[System]\r\nNoneEffect=1\r\nFrameSpeed=1\r\n[MainWindow]\r\nPos=100,200\r\n");
    EXPECT_EQ(Get("MainWindow", "Pos"), "100,200");
    EXPECT_EQ(Get("System", "NoneEffect"), "1");

    // The value written is read back whole up to the cut.
    ASSERT_TRUE(Set("MainWindow", "Pos", std::string(300, 'p')));
    EXPECT_EQ(Get("MainWindow", "Pos"), std::string(255, 'p'));
}

TEST_F(ProfileTest, RewritingKeepsEveryOtherLine)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        std::string after;
    };
    // New lines take the line ends the file already uses. A replaced line keeps the file's
    // spelling of the key but loses its indentation and the blanks around the equals sign. A
    // missing final line end is supplied before anything is appended.
    const Case cases[] = {
        {"replace in place, LF file",
         "; settings\n[System]\n  noneeffect = 0 \n; keep me\nFrameSpeed=1\n\n[MainWindow]\nPos=1,2\n", "System",
         "NoneEffect", "; settings\n[System]\nnoneeffect=7\n; keep me\nFrameSpeed=1\n\n[MainWindow]\nPos=1,2\n"},
        {"new key after the section's last line, before the blank line",
         "[System]\r\nA=1\r\n; note\r\n\r\n[MainWindow]\r\nPos=1,2\r\n", "System", "NonePause",
         "[System]\r\nA=1\r\n; note\r\nNonePause=7\r\n\r\n[MainWindow]\r\nPos=1,2\r\n"},
        {"new key in the last section, which has no final line end", "[A]\nx=1\n[System]\nB=2", "System", "C",
         "[A]\nx=1\n[System]\nB=2\nC=7\n"},
        {"new section at the end of an LF file without a final line end", "[A]\nx=1", "System", "C",
         "[A]\nx=1\n[System]\nC=7\n"},
        {"new key under an empty section header", "[System]\r\n[Other]\r\n", "System", "K",
         "[System]\r\nK=7\r\n[Other]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        ASSERT_TRUE(Set(c.section, c.key, "7"));
        EXPECT_EQ(Contents(), c.after);
    }
}

TEST_F(ProfileTest, RefusesTextThatWouldBreakTheFile)
{
    Put("[System]\r\nA=1\r\n");
    // Written as it stands, this value would add a section and a key of its own. An equals sign in
    // a key, a bracket in a section name and an empty key are refused too, and the file stays as
    // it was.
    EXPECT_FALSE(Set("System", "A", "1\r\n[Evil]\r\nB=2"));
    EXPECT_FALSE(Set("System", "A=B", "1"));
    EXPECT_FALSE(Set("Sys]tem", "A", "1"));
    EXPECT_FALSE(Set("System", "", "1"));
    EXPECT_EQ(Contents(), "[System]\r\nA=1\r\n");
}

TEST_F(ProfileTest, WritingIntoAMissingFolderFails)
{
    auto engine = platform::EnginePath(mDir + "/no/such/Novel.ini");
    ASSERT_TRUE(engine);
    // The missing folders are not created: the write reports failure, and a read from the same
    // path gives the default.
    EXPECT_FALSE(platform::ProfileSetString("System", "A", "1", *engine));
    EXPECT_EQ(platform::ProfileGetString("System", "A", "d", *engine), "d");
}

}  // namespace
