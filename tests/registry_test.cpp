/*
 * Exercises the registry functions and the CRegCtrl reader against a real store file in a
 * temporary folder. The fixture redirects XDG_CONFIG_HOME before each test, so the path the
 * library works out lands in that folder, and puts the variable back afterwards. Tests reach the
 * store from two sides: through the library, and as raw bytes with PutStore and StoreBytes, which
 * pins down the file format as well as the values. The environment is shared by the whole process,
 * so these tests can't run side by side in threads of one process.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/RegCtrl.h"
#include "platform/Registry.h"

namespace {

using platform::RegistryRoot;

// Points XDG_CONFIG_HOME at a fresh folder for one test and puts the old value back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = getenv("XDG_CONFIG_HOME");
        if (old) oldConfig_ = old;
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelorus-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The config folder is only named here, not created, so the first RegistrySetString of a
        // test has to make the folders itself.
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        store_ = dir_ + "/config/pelorus/registry";
    }
    void TearDown() override
    {
        // The optional tells a variable that was unset from one set to an empty string; only the
        // former is unset again.
        if (oldConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir_);
    }

    void PutStore(const std::string& bytes)
    {
        std::filesystem::create_directories(dir_ + "/config/pelorus");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the test reads it.
        std::ofstream(store_, std::ios::binary) << bytes;
    }
    std::string StoreBytes()
    {
        // A store that can't be opened gives an empty string, not a failure.
        std::ifstream in(store_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::optional<std::string> oldConfig_;
    std::string dir_;
    std::string store_;
};

TEST_F(RegistryTest, StorePathFollowsXdgConfigHome)
{
    EXPECT_EQ(platform::RegistryStorePath(), store_);

    const char* oldHome = getenv("HOME");
    std::optional<std::string> home;
    if (oldHome) home = oldHome;
    // A known HOME makes the fallback path predictable. The checks below are EXPECTs, which carry
    // on after a failure, so the code that restores HOME is still reached; TearDown restores only
    // XDG_CONFIG_HOME.
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(platform::RegistryStorePath(), "/home/someone/.config/pelorus/registry");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::RegistryStorePath(), "/home/someone/.config/pelorus/registry");
    if (home)
        setenv("HOME", home->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(RegistryTest, MissingStoreIsEmpty)
{
    EXPECT_FALSE(platform::RegistryGetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath"));
    EXPECT_FALSE(platform::RegistryDeleteValue(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath"));
    EXPECT_FALSE(platform::RegistryDeleteKey(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus"));
    // Failed reads and deletes must not create a store as a side effect.
    EXPECT_FALSE(std::filesystem::exists(store_));

    char out[256];
    // Filling the buffer first shows that a failed GetString writes the terminator itself.
    std::memset(out, 'x', sizeof out);
    CRegCtrl reg(RegistryRoot::CurrentUser);
    EXPECT_FALSE(reg.GetString("SOFTWARE\\pelorus", "InstPath", out));
    EXPECT_STREQ(out, "");
}

TEST_F(RegistryTest, SetGetDeleteRoundTrip)
{
    const auto cu = RegistryRoot::CurrentUser;
    ASSERT_TRUE(platform::RegistrySetString(cu, "SOFTWARE\\pelorus", "InstPath", "\\home\\me\\game\\"));
    ASSERT_TRUE(platform::RegistrySetString(cu, "SOFTWARE\\pelorus", "NumDir", "2"));
    EXPECT_EQ(platform::RegistryGetString(cu, "SOFTWARE\\pelorus", "InstPath"), "\\home\\me\\game\\");
    // The roots are separate stores.
    EXPECT_FALSE(platform::RegistryGetString(RegistryRoot::LocalMachine, "SOFTWARE\\pelorus", "InstPath"));

    // Keys and names fold ASCII case; setting again replaces.
    ASSERT_TRUE(platform::RegistrySetString(cu, "software\\PELORUS", "instpath", "\\other\\"));
    EXPECT_EQ(platform::RegistryGetString(cu, "Software\\Pelorus", "INSTPATH"), "\\other\\");

    ASSERT_TRUE(platform::RegistryDeleteValue(cu, "SOFTWARE\\pelorus", "INSTPATH"));
    EXPECT_FALSE(platform::RegistryGetString(cu, "SOFTWARE\\pelorus", "InstPath"));
    EXPECT_EQ(platform::RegistryGetString(cu, "SOFTWARE\\pelorus", "NumDir"), "2");
    // The value went with the delete above, whatever the case of its name, so a second delete
    // finds nothing and returns false.
    EXPECT_FALSE(platform::RegistryDeleteValue(cu, "SOFTWARE\\pelorus", "InstPath"));
}

TEST_F(RegistryTest, DeleteKeyTakesTheKeysBelowButNotSiblings)
{
    const auto lm = RegistryRoot::LocalMachine;
    const char* uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\pelorus";
    ASSERT_TRUE(platform::RegistrySetString(lm, uninstall, "DisplayName", "Game"));
    ASSERT_TRUE(platform::RegistrySetString(lm, std::string(uninstall) + "\\Sub", "X", "1"));
    // This sibling begins with the same text as the deleted key, "pelorus" against "pelorus2".
    // Matching on a bare prefix would delete it too; a key below must continue with a backslash.
    ASSERT_TRUE(platform::RegistrySetString(lm, std::string(uninstall) + "2", "Y", "2"));

    ASSERT_TRUE(platform::RegistryDeleteKey(lm, "SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Uninstall\\Pelorus"));
    EXPECT_FALSE(platform::RegistryGetString(lm, uninstall, "DisplayName"));
    EXPECT_FALSE(platform::RegistryGetString(lm, std::string(uninstall) + "\\Sub", "X"));
    EXPECT_EQ(platform::RegistryGetString(lm, std::string(uninstall) + "2", "Y"), "2");
}

TEST_F(RegistryTest, AnyByteRoundTrips)
{
    std::string every;
    // The value includes a zero byte at the start, so it survives only if lengths are carried
    // along and nothing stops at a terminator.
    for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
    // The name and key hold the characters that structure the store's lines: the equals sign,
    // brackets, semicolon, percent and line ends. Written raw, they would be read back as syntax.
    const std::string name = "a=b[c];d%e\r\nf";
    const std::string key = "SOFTWARE\\[odd]=;%\n\x95\x5C";  // "表" ends in a 5C trail byte
    ASSERT_TRUE(platform::RegistrySetString(RegistryRoot::CurrentUser, key, name, every));
    // The percent sign itself must be escaped on writing, or this text would come back as the
    // single letter A.
    ASSERT_TRUE(platform::RegistrySetString(RegistryRoot::CurrentUser, key, "plain", "%41"));
    EXPECT_EQ(platform::RegistryGetString(RegistryRoot::CurrentUser, key, name), every);
    EXPECT_EQ(platform::RegistryGetString(RegistryRoot::CurrentUser, key, "plain"), "%41");
}

// The format is shared with the installer: a store written by hand reads as its lines say, and a
// change keeps every other line.
TEST_F(RegistryTest, ReadsAndKeepsAHandWrittenStore)
{
    PutStore(
        "; my notes\n"
        "[HKCU\\SOFTWARE\\pelorus]\n"
        "InstPath=\\home\\me\\%E3%81\\\n"
        "; keep\n"
        "\n"
        "[HKXX\\Unknown]\n"
        "a=b\n");
    EXPECT_EQ(platform::RegistryGetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath"),
              "\\home\\me\\\xE3\x81\\");
    // The new value belongs to the existing section: it goes after that section's last comment and
    // before the blank line. The unknown root below is kept as it stands, and the HKLM key, having
    // no section yet, gets one at the end.
    ASSERT_TRUE(platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "NumDir", "1"));
    ASSERT_TRUE(platform::RegistrySetString(RegistryRoot::LocalMachine, "K", "v", "line1\nline2"));
    EXPECT_EQ(StoreBytes(),
              "; my notes\n"
              "[HKCU\\SOFTWARE\\pelorus]\n"
              "InstPath=\\home\\me\\%E3%81\\\n"
              "; keep\n"
              "NumDir=1\n"
              "\n"
              "[HKXX\\Unknown]\n"
              "a=b\n"
              "[HKLM\\K]\n"
              "v=line1%0Aline2\n");
}

// A name written twice under one key (by hand): reads and writes take the first, and a deleted
// value is gone, not replaced by the second. (Found by fuzzing: the second came back.)
TEST_F(RegistryTest, ANameGivenTwiceIsDeletedWhole)
{
    // Names fold case, so `x` and `X` are the same value. The backslash sequences are plain text,
    // since only a percent sign starts an escape.
    PutStore(
        "[HKCU\\SOFTWARE\\a\\b]\n"
        "x=\\x0FT]\n"
        "y=1\n"
        "X=\\x00\n");
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    EXPECT_EQ(platform::RegistryGetString(cu, "SOFTWARE\\a\\b", "x"), "\\x0FT]");
    ASSERT_TRUE(platform::RegistrySetString(cu, "SOFTWARE\\a\\b", "x", "new"));
    EXPECT_EQ(platform::RegistryGetString(cu, "SOFTWARE\\a\\b", "x"), "new");
    ASSERT_TRUE(platform::RegistryDeleteValue(cu, "SOFTWARE\\a\\b", "x"));
    EXPECT_EQ(platform::RegistryGetString(cu, "SOFTWARE\\a\\b", "x"), std::nullopt);
    EXPECT_EQ(platform::RegistryGetString(cu, "SOFTWARE\\a\\b", "y"), "1");
    // Both spellings are gone and `y` stays. The expected bytes also open with a header line that
    // the hand-written text lacked, while the store above that began with a comment gets none.
    EXPECT_EQ(StoreBytes(), "; Pelorus registry store\n[HKCU\\SOFTWARE\\a\\b]\ny=1\n");
}

TEST_F(RegistryTest, AnotherProcessSeesTheChange)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath", "\\games\\");
        // _exit leaves without running the test program's exit handlers or flushing output buffers
        // copied by fork. The exit code carries the result, as a failure recorded in the child
        // would not reach the parent's report.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting first guarantees that the child's write is over before the parent reads.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    char out[256];
    CRegCtrl reg(RegistryRoot::CurrentUser);
    ASSERT_TRUE(reg.GetString("SOFTWARE\\pelorus", "InstPath", out));
    EXPECT_STREQ(out, "\\games\\");

    // And this process's change replaces the file another process reads.
    ASSERT_TRUE(platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath", "\\new\\"));
    EXPECT_NE(StoreBytes().find("[HKCU\\SOFTWARE\\pelorus]\nInstPath=\\new\\\n"), std::string::npos);
}

TEST_F(RegistryTest, RegCtrlCutsLongValuesAndTerminates)
{
    const auto cu = RegistryRoot::CurrentUser;
    CRegCtrl reg(cu);
    char out[257];
    out[256] = 'G';  // a guard byte just past the 256 the reader may use

    ASSERT_TRUE(platform::RegistrySetString(cu, "SOFTWARE\\pelorus", "InstPath", std::string(300, 'p')));
    ASSERT_TRUE(reg.GetString("SOFTWARE\\pelorus", "InstPath", out));
    // Of the 300 characters 255 fit, since the last of the 256 bytes is the terminator.
    EXPECT_EQ(std::string(out), std::string(255, 'p'));

    // A double-byte character that would straddle the end is left out whole.
    ASSERT_TRUE(platform::RegistrySetString(cu, "SOFTWARE\\pelorus", "InstPath", std::string(254, 'p') + "\x95\x5C"));
    // The value is 254 + 2 = 256 bytes. With the terminator there is room for 255, which would
    // take the lead byte 95 without its trail byte 5C, so the text ends at 254.
    ASSERT_TRUE(reg.GetString("SOFTWARE\\pelorus", "InstPath", out));
    EXPECT_EQ(std::string(out), std::string(254, 'p'));
    EXPECT_EQ(out[256], 'G');

    // The buffer still holds the 254 characters read above, so an empty string shows that a failed
    // read clears it.
    EXPECT_FALSE(reg.GetString("SOFTWARE\\pelorus", "Missing", out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(reg.GetString("SOFTWARE\\missing", "InstPath", out));
    EXPECT_STREQ(out, "");
}

}  // namespace
