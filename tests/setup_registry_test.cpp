// The installation's record in the registry store: its values as the store keeps them, the
// install-folder comparison without letter case, and the programs folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/RegCtrl.h"
#include "installer/SetupRegistry.h"
#include "platform/Encoding.h"
#include "platform/Registry.h"
#include "support/SetupFixture.h"

namespace {

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// GoogleTest builds a new object of this class for each test, so fx, and the home folder the store
// is read from, is set up again every time.
class SetupRegistryTest : public ::testing::Test {
protected:
    std::string Store() const
    {
        // Binary mode keeps the Shift-JIS bytes as stored. A file that cannot be opened reads as
        // an empty string, so the searches in it fail.
        std::ifstream in(fx.Home() + "/.config/pelorus/registry", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    SetupFixture fx;
};

TEST_F(SetupRegistryTest, TheRecordIsWhatTheGameReads)
{
    CSetupRegistry reg("pelorus");
    // The folder ends in the bytes 95 5C 5C, a trail byte followed by a real separator, and both
    // must survive the store.
    const std::string folder = "\\home\\me\\" + Sjis("表") + "\\";
    // Two created folders give NumDir=2 and the names MakeDir000 and MakeDir001, numbered from
    // zero with three digits.
    ASSERT_TRUE(reg.WriteInstInfo(folder, {"\\home\\me", "\\home\\me\\" + Sjis("表")}));
    const std::string store = Store();
    // Each expected line includes its newline, so a value with something appended does not match.
    // The order of the lines is not checked.
    for (const std::string& line :
         {std::string("[HKCU\\SOFTWARE\\pelorus]\n"), "InstPath=" + folder + "\n", std::string("NumDir=2\n"),
          std::string("MakeDir000=\\home\\me\n"), "MakeDir001=\\home\\me\\" + Sjis("表") + "\n"})
        EXPECT_NE(store.find(line), std::string::npos) << line;
    // The game's own reader finds the folder.
    char buffer[256];
    CRegCtrl game(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(game.GetString("SOFTWARE\\pelorus", "InstPath", buffer));
    EXPECT_EQ(std::string(buffer), folder);

    EXPECT_TRUE(reg.IsInstalled());
    EXPECT_EQ(reg.GetNumDir(), 2);
    std::string made;
    EXPECT_TRUE(reg.GetMakeDir(1, made));
    EXPECT_EQ(made, "\\home\\me\\" + Sjis("表"));
    // With two folders the valid indexes are 0 and 1. The string still holds the folder from the
    // call before, so this also shows that a failed read empties it.
    EXPECT_FALSE(reg.GetMakeDir(2, made));
    EXPECT_EQ(made, "");
}

TEST_F(SetupRegistryTest, DeletingTheRecordLeavesOtherKeys)
{
    // The other key uses the same value name, InstPath, so a deletion that reaches beyond the
    // record's own key would show.
    ASSERT_TRUE(platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\other", "InstPath", "x"));
    CSetupRegistry reg("mine");
    // An empty list of created folders is still a valid record.
    ASSERT_TRUE(reg.WriteInstInfo("\\g\\", {}));
    reg.DeleteInstInfo();
    EXPECT_FALSE(reg.IsInstalled());
    EXPECT_EQ(reg.GetNumDir(), 0);
    EXPECT_EQ(platform::RegistryGetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\other", "InstPath"), "x");
}

TEST_F(SetupRegistryTest, CreatedFolderCountsThatAreNoCount)
{
    // The whole text must be a number, so "12a" gives 0 and not 12. Negative counts also give 0,
    // and counts above 1000 are cut to 1000.
    CSetupRegistry reg("k");
    const struct {
        const char* stored;
        int32_t expected;
    } cases[] = {{"0", 0}, {"7", 7}, {"1000", 1000}, {"5000", 1000}, {"-1", 0}, {"x", 0}, {"", 0}, {"12a", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(
            platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\k", "NumDir", c.stored));
        EXPECT_EQ(reg.GetNumDir(), c.expected) << c.stored;
    }
}

TEST_F(SetupRegistryTest, RunningFromTheInstallFolderIgnoresLetterCase)
{
    // The two trail bytes differ by 20 hex, just as 'A' and 'a' do. A comparison that folds single
    // bytes would take these two characters for the same one.
    const std::string a = Sjis("ア");   // 83 41: its trail byte is the letter 'A'
    const std::string di = Sjis("ヂ");  // 83 61: its trail byte is the letter 'a'
    ASSERT_EQ(a, "\x83\x41");
    ASSERT_EQ(di, "\x83\x61");
    const struct {
        std::string inst;  // "" no record
        std::string running;
        bool expected;
    } cases[] = {
        {"\\home\\me\\Game\\", "\\home\\me\\Game\\", true},
        {"\\home\\me\\Game\\", "\\HOME\\ME\\gAME\\", true},
        {"\\home\\me\\Game\\", "\\home\\me\\Game2\\", false},
        {"\\home\\me\\Game\\", "\\home\\me\\Gam\\", false},
        {"\\home\\me\\Game", "\\home\\me\\Game\\", false},  // the same folder of another length
        {"\\g\\" + a + "\\", "\\g\\" + a + "\\", true},
        {"\\g\\" + a + "\\", "\\g\\" + di + "\\", false},  // trail bytes never fold
        {"", "\\home\\me\\Game\\", false},
    };
    for (const auto& c : cases) {
        // The rows share one key. Without this deletion the row with no record would find the
        // folder of the row before it.
        platform::RegistryDeleteKey(platform::RegistryRoot::CurrentUser, "SOFTWARE\\k");
        if (!c.inst.empty()) {
            ASSERT_TRUE(
                platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\k", "InstPath", c.inst));
        }
        CSetupRegistry reg("k");
        EXPECT_EQ(reg.IsRunningFromInstallFolder(c.running), c.expected) << c.inst << " / " << c.running;
    }
}

TEST_F(SetupRegistryTest, TheProgramsFolderIsTheDataHome)
{
    std::string dir;
    ASSERT_TRUE(CSetupRegistry::GetProgramFilesDir(dir));
    EXPECT_EQ(dir, SetupFixture::Engine(fx.Home() + "/.local/share", true));
    // An absolute setting replaces the default. Its final slash becomes the one closing backslash
    // and is not doubled.
    setenv("XDG_DATA_HOME", "/srv/data/", 1);
    ASSERT_TRUE(CSetupRegistry::GetProgramFilesDir(dir));
    EXPECT_EQ(dir, "\\srv\\data\\");
    // A relative XDG_DATA_HOME is not one.
    setenv("XDG_DATA_HOME", "data", 1);
    // dir still holds the folder from the call before, so the default must really be written over
    // it.
    ASSERT_TRUE(CSetupRegistry::GetProgramFilesDir(dir));
    EXPECT_EQ(dir, SetupFixture::Engine(fx.Home() + "/.local/share", true));
    // The environment belongs to the whole process, so a value left here would reach tests that
    // run later in it.
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
