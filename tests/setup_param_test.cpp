// The setup lookup: records found by group and key from the cursor on, data stored by signature.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "support/ArchiveFixture.h"
#include "tools/SnrAssembler.h"

namespace {

// Variables the records' IntVar parameters and StrVar data read.
class TestVariables : public CSnrVariables {
public:
    // Index 5 gives 3 and index 6 gives 21, a group and a key that the lookup test reaches through
    // $5 and $6.
    int32_t GetIntVar(int32_t index) const override { return index == 5 ? 3 : index == 6 ? 21 : 0; }
    bool SetIntVar(int32_t, int32_t) override { return false; }
    // The views point at string literals, so they stay valid after the call. An index other than 2
    // reads as empty text.
    std::string_view GetStrVar(int32_t index) const override { return index == 2 ? "abc" : ""; }
};

class SetupParamTest : public testing::Test {
protected:
    // Assembles `text` into PXS/<name>.PXS and reads it into mReader.
    void Load(const char* name, const std::string& text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so that test would
        // go on with a reader that has no scenario loaded.
        SnrAssembly assembly;
        std::string error;
        ASSERT_TRUE(AssembleScenario(text, assembly, error)) << error;
        ASSERT_TRUE(archive_fixture::MakeDir(mDir.native() + "/PXS"));
        ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/PXS/" + name + ".PXS", assembly.image));
        ASSERT_TRUE(mSource.Initialize(mDir.engine().c_str(), "PXS", ".PXS")) << mSource.GetLastError();
        ASSERT_TRUE(mReader.Read(name));
        // Needed before a lookup: records may hold variables, and these are evaluated when the
        // lookup compares or stores them.
        mReader.SetVariables(&mVariables);
    }

    archive_fixture::TempDir mDir;
    CFileJoin mSource;
    // Keeps a pointer to mSource, so mSource is declared first and destroyed after it.
    CSnrBuffer mReader{&mSource};
    TestVariables mVariables;
};

TEST_F(SetupParamTest, SingleKeyTakesTheFirstRecordAndTheListPatternVisitsEvery)
{
    // The records around the two matches each miss in one way: another command with the same
    // operands, another key, another group, no key at all, and the key given as text. Text "20"
    // doesn't equal the number 20, and the record without a key is passed over, not treated as an
    // error.
    Load(kSetupFileMesWnd,
         "MOV 3, 20, \"NOT A SETUP RECORD\", 0, 0\n"
         "SETUP 3, 21, \"OTHER KEY\", 1, 1\n"
         "SETUP 3, 20, \"WINDOW\", 16, 400\n"
         "SETUP 2, 20, \"OTHER GROUP\", 2, 2\n"
         "SETUP 3\n"
         "SETUP 3, 20, \"SECOND\", 32, 500\n"
         "SETUP 3, \"20\", \"KEY AS TEXT\", 0, 0\n");

    char name[kSetupTextSize] = {};
    int32_t x = 0, y = 0;
    ASSERT_TRUE(mReader.SeekBegin(0));
    ASSERT_TRUE(mReader.GetSetupParam(SETUP_GROUP_MESWND, 20, "SNN", name, &x, &y));
    EXPECT_STREQ(name, "WINDOW");
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 400);
    // The cursor stays on the match: the same lookup finds it again.
    ASSERT_TRUE(mReader.GetSetupParam(SETUP_GROUP_MESWND, 20, "S", name));
    EXPECT_STREQ(name, "WINDOW");

    std::vector<std::string> seen;
    ASSERT_TRUE(mReader.SeekBegin(0));
    while (!mReader.IsFinish()) {
        if (mReader.GetSetupParam(SETUP_GROUP_MESWND, 20, "SNN", name, &x, &y)) seen.push_back(name);
        // A match leaves the cursor on its record, so the loop must step past it or it would find
        // WINDOW forever. After SECOND the next lookup fails and runs to the end, which ends the
        // loop.
        mReader.NextCommand();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"WINDOW", "SECOND"}));
}

TEST_F(SetupParamTest, GroupAndKeyMatchOnTheirComputedValues)
{
    // Group and key can be expressions: 1 + 2 = 3 and 4 * 5 = 20 in the first record, variables
    // giving 3 and 21 in the second. The brackets hold postfix terms: 10 2 / is 5, and 3 4 + 6 -
    // is 1.
    Load(kSetupFileConf,
         "SETUP (1 + 2), (4 * 5), 7\n"
         "SETUP $5, $6, 8\n"
         "SETUP [10 2 /], [3 4 + 6 -], 9\n");

    int32_t value = 0;
    ASSERT_TRUE(mReader.SeekBegin(0));
    ASSERT_TRUE(mReader.GetSetupParam(3, 20, "N", &value));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(mReader.SeekBegin(0));
    ASSERT_TRUE(mReader.GetSetupParam(3, 21, "N", &value));
    EXPECT_EQ(value, 8);
    ASSERT_TRUE(mReader.SeekBegin(0));
    ASSERT_TRUE(mReader.GetSetupParam(5, 1, "N", &value));
    EXPECT_EQ(value, 9);
}

TEST_F(SetupParamTest, DataMustFitTheSignature)
{
    // Key 7 takes its texts from string variables: the second becomes "xy" because variable 0
    // inside it is empty.
    Load(kSetupFileConf,
         "SETUP 1, 5, \"text\", 7\n"
         "SETUP 1, 6, 0, 7, -1\n"
         "SETUP 1, 7, &2, \"x&{0}y\"\n"
         "SETUP 1, 8, 4, <01 07>\n");

    struct Case {
        int32_t key;
        const char* signature;
        bool found;
        // What the destinations hold afterwards; "-" and -99 for untouched.
        const char* text1;
        const char* text2;
        int32_t number1;
        int32_t number2;
    };
    // Data is stored letter by letter, so a false return doesn't mean untouched destinations. With
    // "SNN" on key 5 the text and the 7 are written before the third letter finds no data. Fewer
    // letters than data is fine, and an empty signature only asks whether the record exists.
    const Case cases[] = {
        {5, "S", true, "text", "-", -99, -99},   {5, "s", true, "text", "-", -99, -99},
        {5, "N", false, "-", "-", -99, -99},     {5, "SS", false, "text", "-", -99, -99},
        {5, "SN", true, "text", "-", 7, -99},    {5, "sn", true, "text", "-", 7, -99},
        {5, "SNN", false, "text", "-", 7, -99},  // more letters than data
        {5, "SX", false, "text", "-", -99, -99}, {5, "", true, "-", "-", -99, -99},
        {7, "SS", true, "abc", "xy", -99, -99},  // string variable 0 is empty
        {8, "NN", false, "-", "-", 4, -99},      // a cut-off number is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.signature);
        char text1[kSetupTextSize], text2[kSetupTextSize];
        std::strcpy(text1, "-");
        std::strcpy(text2, "-");
        int32_t number1 = -99, number2 = -99;
        // Keys are searched forward only, and the previous case may have moved the cursor past the
        // record or to the end.
        ASSERT_TRUE(mReader.SeekBegin(0));
        bool found = false;
        const std::string s = c.signature;
        // The signature alone tells the lookup what each pointer refers to, so each branch passes
        // pointers of the matching types in the same order. For "SX" number1 is passed to show
        // that an unknown letter stores nothing.
        if (s == "S" || s == "s") found = mReader.GetSetupParam(1, c.key, c.signature, text1);
        if (s == "N") found = mReader.GetSetupParam(1, c.key, c.signature, &number1);
        if (s == "SS") found = mReader.GetSetupParam(1, c.key, c.signature, text1, text2);
        if (s == "SN" || s == "sn" || s == "SX") found = mReader.GetSetupParam(1, c.key, c.signature, text1, &number1);
        if (s == "SNN") found = mReader.GetSetupParam(1, c.key, c.signature, text1, &number1, &number2);
        if (s == "") found = mReader.GetSetupParam(1, c.key, c.signature);
        if (s == "NN") found = mReader.GetSetupParam(1, c.key, c.signature, &number1, &number2);
        EXPECT_EQ(found, c.found);
        EXPECT_STREQ(text1, c.text1);
        EXPECT_STREQ(text2, c.text2);
        EXPECT_EQ(number1, c.number1);
        EXPECT_EQ(number2, c.number2);
    }
}

TEST_F(SetupParamTest, BytesStoreWhetherTheValueIsNotZero)
{
    Load(kSetupFileOption, "SETUP 2, 1, 0, 7, -1\n");
    // 9 is neither possible result, so each byte must really have been written.
    uint8_t b[3] = {9, 9, 9};
    // No seek is needed here, since the cursor stands at the first record after loading.
    ASSERT_TRUE(mReader.GetSetupParam(SETUP_GROUP_OPTION, 1, "BbB", &b[0], &b[1], &b[2]));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 1);
}

TEST_F(SetupParamTest, MissingKeyLeavesDestinationsAndTheCursorAtTheEnd)
{
    Load(kSetupFileTitle, "SETUP 0, 1, 10\nSETUP 0, 2, 20\n");
    int32_t value = -5;
    ASSERT_TRUE(mReader.SeekBegin(0));
    EXPECT_FALSE(mReader.GetSetupParam(SETUP_GROUP_TITLE, 3, "N", &value));
    EXPECT_EQ(value, -5);
    // A failed search has read past each record, so the cursor is at the end and later lookups
    // fail until SeekBegin.
    EXPECT_TRUE(mReader.IsFinish());
    // Without a seek even a present key is not found any more.
    EXPECT_FALSE(mReader.GetSetupParam(SETUP_GROUP_TITLE, 1, "N", &value));
    EXPECT_EQ(value, -5);
    ASSERT_TRUE(mReader.SeekBegin(0));
    ASSERT_TRUE(mReader.GetSetupParam(SETUP_GROUP_TITLE, 2, "N", &value));
    EXPECT_EQ(value, 20);
    // A key found after a later one needs the seek too.
    EXPECT_FALSE(mReader.GetSetupParam(SETUP_GROUP_TITLE, 1, "N", &value));
}

TEST_F(SetupParamTest, TextsStopAtTheDestinationOnWholeCharacters)
{
    // 300 ASCII bytes; 254 bytes and a double-byte character that would end at byte 256.
    Load(kSetupFileOmake, "SETUP 5, 1, \"" + std::string(300, 'a') +
                              "\"\n"
                              "SETUP 5, 2, \"" +
                              std::string(254, 'b') +
                              "あ\"\n"
                              "SETUP 5, 3, \"" +
                              std::string(253, 'c') + "あ\"\n");
    struct Case {
        int32_t key;
        std::string expected;
    };
    // A destination holds 255 bytes of text and the ending zero. Key 2 would need 254 + 2 = 256,
    // so its last character is left out whole; key 3 needs 253 + 2 = 255 and keeps it. The two
    // bytes written there are that character in Shift-JIS.
    const Case cases[] = {
        {1, std::string(255, 'a')},
        {2, std::string(254, 'b')},
        {3, std::string(253, 'c') + "\x82\xa0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The destination is the first kSetupTextSize bytes; what follows must stay untouched.
        char buffer[kSetupTextSize + 16];
        // A filler that isn't zero means the ending zero has to come from the lookup, and a write
        // beyond the limit shows up in the 16 extra bytes.
        std::memset(buffer, 0x5A, sizeof buffer);
        ASSERT_TRUE(mReader.SeekBegin(0));
        ASSERT_TRUE(mReader.GetSetupParam(SETUP_GROUP_OMAKE, c.key, "S", buffer));
        EXPECT_EQ(std::string(buffer), c.expected);
        for (size_t i = kSetupTextSize; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x5A) << i;
    }
}

}  // namespace
