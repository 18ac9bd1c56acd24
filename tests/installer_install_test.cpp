// Installations played by dialog scripts: the options dialog, packets and progress, the folders an
// installation makes, and rollback by failure point (a missing source, a destination that cannot
// be opened, a cancel or Escape at a packet, a failed write, a short read) back to exactly what was
// there before.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/File.h"
#include "installer/InstDlg.h"
#include "installer/InstTypeDlg.h"
#include "platform/Encoding.h"
#include "platform/Registry.h"
#include "support/Process.h"
#include "support/SetupFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedDialogToolkit;
using platform::ScriptedDialogWindow;

// Expected texts are written in UTF-8 in this source, while the dialogs and the registry are
// compared in Shift_JIS, so Japanese literals pass through here before a comparison.
std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a missing file and an empty one look the same here.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file object that fails its n-th write (or read) of the whole installation, counted across files.
class FailingFile : public CFile {
public:
    // The counters belong to the caller and are shared by all the file objects of one
    // installation, so they must outlive the dialog. They are raised before the comparison and
    // start at 1 for the first call, so a fail number of 0 never matches.
    FailingFile(int* writes, int failWrite, int* reads, int failRead)
        : mWrites(writes), mFailWrite(failWrite), mReads(reads), mFailRead(failRead)
    {
    }
    uint32_t Write(const void* buffer, uint32_t n) override
    {
        // The disk fills up in the middle of the packet.
        if (++*mWrites == mFailWrite) {
            // Half the packet really lands on disk before the failure is reported: of 4 bytes, 2
            // are written. Rollback therefore has a partly written destination to undo, not just a
            // missing one.
            CFile::Write(buffer, n / 2);
            return 0;
        }
        return CFile::Write(buffer, n);
    }
    uint32_t Read(void* buffer, uint32_t n) override
    {
        // Returning 0 without touching the buffer looks like an end of file that comes before the
        // size the installer counted on.
        if (++*mReads == mFailRead) return 0;
        return CFile::Read(buffer, n);
    }

private:
    int* mWrites;
    int mFailWrite;
    int* mReads;
    int mFailRead;
};

class InstallTest : public ::testing::Test {
protected:
    // Runs before each test, so a test that writes other settings or sources replaces these. The
    // packet counts noted below hold for a PacketSize of 4.
    void SetUp() override
    {
        fx.WriteIni(TestIni());
        fx.WriteSrc("A.DAT", "0123456789");    // 3 packets of 4 bytes
        fx.WriteSrc("SUB/B.DAT", "abcdefgh");  // 2 packets
        fx.WriteRecordingProgram("game");
        fx.WriteRecordingProgram("installer");
        // The store already holds another game's key, as a player's store would.
        platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\other", "InstPath", "\\x\\");
    }

    // The default install folder as a host path, without a separator at its end.
    // SetupFixture::Engine(path, true) turns such a path into the backslash form with a closing
    // '\' that the registry values are compared with.
    std::string InstallFolder() const { return fx.Home() + "/.local/share/tovaleno"; }

    // Runs the options dialog and the installation with the script; returns the end code.
    int Install(const std::string& script, CInstDlg::FileFactory factory = nullptr,
                std::function<void(const ScriptedDialogWindow&, const platform::DialogStep&)> observe = nullptr)
    {
        // The toolkit comes first because the context is built on it. Both are members, so a test
        // can still ask for boxes, failures and steps left after the dialog is gone; a second call
        // replaces them, and the results then belong to the latest run.
        toolkit = fx.Toolkit(script);
        if (observe) toolkit->SetObserver(observe);
        context = fx.Context(*toolkit);
        CInstDlg dlg(*context);
        // Without a factory the dialog keeps its own way of making files, so the plain tests run
        // the ordinary file code.
        if (factory) dlg.SetFileFactory(factory);
        int code = dlg.DoModalWithOptions(nullptr);
        // The dialog is local to this call, so what the tests want from it is copied out before it
        // is destroyed.
        packets = dlg.GetTotalPackets();
        created = dlg.GetCreatedFolders();
        return code;
    }

    // Counts packets as the installer should: each file is rounded up on its own, so the 10 bytes
    // of A.DAT give (10 + 3) / 4 = 3 and the 8 bytes of SUB/B.DAT give 2. The other sizes are read
    // from disk because they depend on the fixture. The list has to follow the files that TestIni
    // installs.
    uint32_t SourcePackets() const
    {
        uint32_t total = 0;
        for (const char* f : {"A.DAT", "SUB/B.DAT", "game", "installer", "installer.ini"})
            total += static_cast<uint32_t>((fs::file_size(fx.Src() + "/" + f) + 3) / 4);
        return total;
    }

    // Members are destroyed in reverse order: the context goes before the toolkit it was built on,
    // and the fixture goes last.
    SetupFixture fx;
    std::unique_ptr<ScriptedDialogToolkit> toolkit;
    std::unique_ptr<SetupContext> context;
    uint32_t packets = 0;
    std::vector<std::string> created;
};

TEST_F(InstallTest, AnInstallationCopiesRecordsAndMakesTheChosenLaunchers)
{
    // Controls 1018, 1021 and 1028 are the check boxes for the launchers and 1009 starts the
    // installation. An end code of 1 means installed; a cancelled or failed run gives 0.
    ASSERT_EQ(Install("options check 1018 1\noptions check 1021 1\noptions check 1028 1\noptions click 1009\n"), 1);
    EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
    for (const char* f : {"A.DAT", "SUB/B.DAT", "game", "installer", "installer.ini"})
        EXPECT_EQ(Read(InstallFolder() + "/" + f), Read(fx.Src() + "/" + f)) << f;
    // Equal bytes are not enough for a program: the copy must also carry the execute permission
    // over, and must not give it to plain data.
    struct stat st;
    ASSERT_EQ(stat((InstallFolder() + "/game").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the game stays a program";
    ASSERT_EQ(stat((InstallFolder() + "/A.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IXUSR, 0u);

    const std::string key = "SOFTWARE\\pelorus-test";
    const std::string folder = SetupFixture::Engine(InstallFolder(), true);
    using platform::RegistryGetString;
    using platform::RegistryRoot;
    EXPECT_EQ(RegistryGetString(RegistryRoot::CurrentUser, key, "InstPath"), folder);
    // Two folders were made, the install folder and SUB. They are recorded outermost first and
    // without a closing '\', which is why the last character of the expected folder is cut off for
    // MakeDir000.
    EXPECT_EQ(RegistryGetString(RegistryRoot::CurrentUser, key, "NumDir"), "2");
    EXPECT_EQ(RegistryGetString(RegistryRoot::CurrentUser, key, "MakeDir000"), folder.substr(0, folder.size() - 1));
    EXPECT_EQ(RegistryGetString(RegistryRoot::CurrentUser, key, "MakeDir001"), folder + "SUB");
    const std::string uninst = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\pelorus-test";
    EXPECT_EQ(RegistryGetString(RegistryRoot::LocalMachine, uninst, "DisplayName"), Sjis("テスト表示"));
    // The program path is quoted and the switch stands outside the quotes, so a folder name with
    // spaces would still be one path.
    EXPECT_EQ(RegistryGetString(RegistryRoot::LocalMachine, uninst, "UninstallString"),
              "\"" + folder + "installer\" -U");
    const std::string apps = fx.Home() + "/.local/share/applications/";
    EXPECT_TRUE(fs::exists(fx.Home() + "/Desktop/テスト.desktop"));
    EXPECT_TRUE(fs::exists(apps + "会社/テスト/テスト.desktop"));
    EXPECT_TRUE(fs::exists(apps + "会社/テスト/テストの削除.desktop"));
    EXPECT_TRUE(fs::exists(apps + "pelorus-test-uninstall.desktop"));
    // In the desktop entry the program and its argument are quoted separately, and the path is the
    // host form with '/', unlike the registry's command.
    EXPECT_NE(Read(apps + "会社/テスト/テストの削除.desktop").find("Exec=\"" + InstallFolder() + "/installer\" \"-U\""),
              std::string::npos);
}

TEST_F(InstallTest, WithoutOptionsOnlyTheRecordIsMade)
{
    ASSERT_EQ(Install("options click 1009\n"), 1);
    // The value only has to exist here; its content is checked by the test with the launchers.
    EXPECT_TRUE(platform::RegistryGetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "InstPath"));
    EXPECT_FALSE(fs::exists(fx.Home() + "/Desktop/テスト.desktop"));
    EXPECT_FALSE(fs::exists(fx.Home() + "/.local/share/applications/会社"));
    EXPECT_FALSE(fs::exists(fx.Home() + "/.local/share/applications/pelorus-test-uninstall.desktop"));
}

TEST_F(InstallTest, PacketCounts)
{
    // PacketSize 4: a file of k * 4 bytes takes k steps, one byte more k + 1, an empty file none.
    const struct {
        size_t bytes;
        uint32_t steps;
    } files[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {4000, 1000}, {4001, 1001}};
    std::string list;
    uint32_t expected = 0;
    // The key is built as "File0" plus one digit, so the table can hold at most ten entries, and
    // NumFile below has to equal its length. The table adds up to 0+1+1+1+2+2+3+1000+1001 = 2011
    // steps.
    for (size_t i = 0; i < std::size(files); ++i) {
        fx.WriteSrc("F" + std::to_string(i), std::string(files[i].bytes, 'x'));
        list += "File0" + std::to_string(i) + "=F" + std::to_string(i) + "\n";
        expected += files[i].steps;
    }
    fx.WriteIni("[Shortcut]\nAppKeyName=pelorus-test\n[InstInfo]\nNumFile=9\n" + list + "PacketSize=4\n");
    fx.WriteSrc("installer", "");  // no steps
    // The settings file is installed and counted although the list does not name it. Its size must
    // be taken after WriteIni, since the list itself makes it longer.
    const uint32_t iniSteps = static_cast<uint32_t>((fs::file_size(fx.Src() + "/installer.ini") + 3) / 4);
    expected += iniSteps;
    // The bar reaches the last packet exactly: a step waiting for it is taken, one waiting for
    // one more is not.
    ASSERT_EQ(Install("options click 1009\nprogress at " + std::to_string(expected) + " click 1019\n"), 1);
    EXPECT_EQ(packets, expected);
    // The cancel waiting at the last packet was taken, yet the installation ended with 1: at that
    // point a cancel no longer undoes it.
    EXPECT_EQ(toolkit->StepsLeft(), 0u);
    ASSERT_EQ(Install("options click 1009\nprogress at " + std::to_string(expected + 1) + " click 1019\n"), 1);
    // The step waiting for one packet more was never reached and stays in the script, so the count
    // does not run past the total.
    EXPECT_EQ(toolkit->StepsLeft(), 1u);
}

TEST_F(InstallTest, TheFoldersAnInstallationMakesAreRecordedOutermostFirst)
{
    // Picking a folder whose sub-folder does not exist yet: the install folder and SUB are made.
    fs::create_directories(fx.Root() + "/pick");
    ASSERT_EQ(Install("options click 1007\nfolder pick " + fx.Root() + "/pick\noptions click 1009\n"), 1);
    const std::string base = SetupFixture::Engine(fx.Root() + "/pick", true);
    // The default name is added to the picked folder, which existed before and so is not in the
    // list. SUB follows its parent; the order lets the folders be removed again by going through
    // the list backwards.
    EXPECT_EQ(created, (std::vector<std::string>{base + "tovaleno", base + "tovaleno\\SUB"}));
    EXPECT_TRUE(fs::is_regular_file(fx.Root() + "/pick/tovaleno/SUB/B.DAT"));

    // An installation into a folder that exists makes only what is missing.
    fs::create_directories(fx.Root() + "/again/tovaleno/SUB");
    ASSERT_EQ(Install("options click 1007\nfolder pick " + fx.Root() + "/again\noptions click 1009\n"), 1);
    // The folder and SUB were both there already. An empty list matters because folders that the
    // installation did not make must not be recorded as its own.
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(platform::RegistryGetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "NumDir"),
              "0");

    // Only the install folder to make: NumDir 1 and MakeDir000 the folder without its '\'.
    fx.WriteIni(
        "[Shortcut]\nAppKeyName=pelorus-test\nGameFName=game\n[InstInfo]\nNumFile=2\nFile00=A.DAT\n"
        "File01=game\nPacketSize=4\n");
    fs::create_directories(fx.Root() + "/third");
    ASSERT_EQ(Install("options click 1007\nfolder pick " + fx.Root() + "/third\noptions click 1009\n"), 1);
    const std::string third = SetupFixture::Engine(fx.Root() + "/third", true) + "tovaleno";
    EXPECT_EQ(created, std::vector<std::string>{third});
    EXPECT_EQ(platform::RegistryGetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "MakeDir000"),
              third);
}

// One way to make an installation fail. A case sets a script step, a failing write or read, or an
// obstacle put there by prepare; RestoresExactlyWhatWasThere runs them all and expects the same
// end.
struct RollbackCase {
    // Also becomes the test's name, so it must be unique and made of letters and digits.
    const char* what;
    // Runs before the first snapshot, so what it adds or removes counts as the state to be
    // restored.
    void (*prepare)(SetupFixture& fx);
    const char* script;  // after the options dialog's Install; "LAST" stands for the last file's packets
    int failWrite;       // the n-th write of the installation fails, 0 none
    int failRead;
    bool message;  // the failure message is shown
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RollbackCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const RollbackCase& c, std::ostream* os) { *os << c.what; }

void NoPreparation(SetupFixture&) {}
// A.DAT can still be copied before the gap is met. This case ends without a failure message,
// unlike a destination that cannot be opened.
void RemoveSecondSource(SetupFixture& f) { fs::remove(f.Src() + "/SUB/B.DAT"); }
// A folder with the name of the file to install cannot be opened for writing, so the very first
// destination fails.
void FolderInTheWayOfTheFirstFile(SetupFixture& f)
{
    fs::create_directories(f.Home() + "/.local/share/tovaleno/A.DAT");
}
// SUB cannot be made as a folder while a file has that name. The file's content "mine" is there so
// that the snapshot shows if rollback removes or empties it.
void FileInTheWayOfTheSecondFolder(SetupFixture& f)
{
    fs::create_directories(f.Home() + "/.local/share/tovaleno");
    std::ofstream(f.Home() + "/.local/share/tovaleno/SUB") << "mine";
}
// Has the same name as the launcher the installation would put on the desktop. A rollback that
// deleted launchers by name alone would take this file with it.
void LauncherOfAnotherProgram(SetupFixture& f) { std::ofstream(f.Home() + "/Desktop/テスト.desktop") << "not ours"; }

class RollbackTest : public InstallTest, public ::testing::WithParamInterface<RollbackCase> {};

TEST_P(RollbackTest, RestoresExactlyWhatWasThere)
{
    const RollbackCase& c = GetParam();
    c.prepare(fx);
    // Must come after prepare and before Install; otherwise the obstacle itself would show up as a
    // difference.
    const auto before = fx.Snapshot();
    std::string script = c.script;
    // LAST becomes two packets less than the total. It is not the total itself, because a cancel
    // at the last packet comes too late, as PacketCounts shows. The 4 is the length of the word.
    if (size_t at = script.find("LAST"); at != std::string::npos)
        script.replace(at, 4, std::to_string(SourcePackets() - 2));
    // The factory captures these by reference and is called while Install runs, so they live in
    // the test body and count on from file to file.
    int writes = 0, reads = 0;
    CInstDlg::FileFactory factory;
    if (c.failWrite != 0 || c.failRead != 0) {
        factory = [&] { return std::make_unique<FailingFile>(&writes, c.failWrite, &reads, c.failRead); };
    }
    // All the launcher options are on, so an undo that forgot the launchers would show up in the
    // snapshot too.
    EXPECT_EQ(Install("options check 1018 1\noptions check 1021 1\noptions check 1028 1\noptions click 1009\n" + script,
                      factory),
              0);
    EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
    // A step left over would mean the installation stopped before the point the case is about, and
    // the equal snapshots would prove nothing.
    EXPECT_EQ(toolkit->StepsLeft(), 0u);
    // A failure tells the player with exactly one box; a cancel or a missing source ends silently.
    if (c.message) {
        ASSERT_EQ(toolkit->Boxes().size(), 1u);
        EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("インストールを中止します。"));
        EXPECT_EQ(toolkit->Boxes()[0].caption, Sjis("エラー"));
        EXPECT_EQ(toolkit->Boxes()[0].icon, platform::BoxIcon::Error);
    } else {
        EXPECT_TRUE(toolkit->Boxes().empty());
    }
    // The comparison decides the result, changed contents included. The two loops only add the
    // names of paths that appeared or vanished, which are hard to find in the printed maps.
    const auto after = fx.Snapshot();
    EXPECT_EQ(after, before);
    for (const auto& [path, bytes] : after)
        if (!before.count(path)) ADD_FAILURE() << "left behind: " << path;
    for (const auto& [path, bytes] : before)
        if (!after.count(path)) ADD_FAILURE() << "lost: " << path;
}

// With packets of 4 bytes A.DAT takes packets 1 to 3 and SUB/B.DAT 4 and 5. So 2 falls inside the
// first file, with one packet already written, while 4 and 5 fall in the second, when the first is
// complete and has to be removed as well.
INSTANTIATE_TEST_SUITE_P(
    FailurePoints, RollbackTest,
    ::testing::Values(
        RollbackCase{"MissingSource", RemoveSecondSource, "", 0, 0, false},
        RollbackCase{"FolderInTheWayOfTheFirstFile", FolderInTheWayOfTheFirstFile, "box ok\n", 0, 0, true},
        RollbackCase{"FileInTheWayOfTheSecondFolder", FileInTheWayOfTheSecondFolder, "box ok\n", 0, 0, true},
        RollbackCase{"CancelAtPacket2", NoPreparation, "progress at 2 click 1019\n", 0, 0, false},
        RollbackCase{"CancelInTheSecondFile", NoPreparation, "progress at 4 click 1019\n", 0, 0, false},
        RollbackCase{"CancelInTheLastFile", NoPreparation, "progress at LAST click 1019\n", 0, 0, false},
        RollbackCase{"EscapeAtPacket2", NoPreparation, "progress at 2 escape\n", 0, 0, false},
        RollbackCase{"EnterGoesOnThenCancel", NoPreparation, "progress at 1 enter\nprogress at 3 click 1019\n", 0, 0,
                     false},
        RollbackCase{"WriteFailsInTheFirstFile", NoPreparation, "box ok\n", 2, 0, true},
        RollbackCase{"WriteFailsInTheSecondFile", NoPreparation, "box ok\n", 5, 0, true},
        RollbackCase{"ShortRead", NoPreparation, "box ok\n", 0, 4, true},
        RollbackCase{"LauncherOfAnotherProgramSurvives", LauncherOfAnotherProgram, "progress at 2 click 1019\n", 0, 0,
                     false}),
    [](const ::testing::TestParamInfo<RollbackCase>& info) { return std::string(info.param.what); });

TEST_F(InstallTest, ADiskThatFillsUpRollsBack)
{
    // A real failing write: the installer runs as a child that may not write files beyond 1 KiB
    // (ulimit -f 2, 512-byte blocks; the signal for it is ignored, so the write fails with EFBIG as
    // on a full disk). The first file to install is 4 KiB.
    fx.WriteSrc("A.DAT", std::string(4096, 'z'));
    fs::copy_file(PELORUS_INSTALLER_BIN, fx.Src() + "/installer", fs::copy_options::overwrite_existing);
    // After the failure the script confirms the message, returns to the menu and leaves by its
    // other button, answering yes. The script lies in the source folder before the snapshot is
    // taken, so it is part of both snapshots.
    fx.WriteSrc("script.txt", "menu tap 100 320\noptions click 1009\nbox ok\nmenu tap 300 320\nbox yes\n");
    const auto before = fx.Snapshot();
    test_process::Command cmd;
    // The arguments after the command text become $0 and $1: the installer and the script. The
    // signal is ignored before the limit is set, and exec keeps both the limit and the ignored
    // signal for the installer that replaces the shell.
    cmd.args = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" --headless --script \"$1\"",
                fx.Src() + "/installer", fx.Src() + "/script.txt"};
    test_process::Result r = test_process::Run(cmd);
    // The rolled back installation does not make the program fail: it goes back to the menu and
    // ends normally.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The headless run prints its boxes in UTF-8, so this text is not converted with Sjis.
    EXPECT_NE(r.err.find("message box [エラー] インストールを中止します。"), std::string::npos) << r.err;
    EXPECT_EQ(fx.Snapshot(), before);
}

class OptionsTest : public InstallTest {};

TEST_F(OptionsTest, BrowsingAppendsTheDefaultNameOnce)
{
    fs::create_directories(fx.Root() + "/g");
    fs::create_directories(fx.Root() + "/h");
    std::vector<std::string> seen;
    // The observer sees the window before the step is carried out, so each entry is the result of
    // the steps before it. Steps of the folder dialog are skipped by the window's name.
    auto observe = [&](const ScriptedDialogWindow& w, const platform::DialogStep&) {
        if (w.Name() == "options") seen.push_back(w.GetItemText(1008));
    };
    const std::string g = SetupFixture::Engine(fx.Root() + "/g", true) + "tovaleno\\";
    const std::string h = SetupFixture::Engine(fx.Root() + "/h", true) + "tovaleno\\";
    const std::string def = SetupFixture::Engine(InstallFolder(), true);
    ASSERT_EQ(Install("options click 1007\nfolder pick " + fx.Root() +
                          "/g\n"  // G
                          "options click 1007\nfolder pick " +
                          fx.Root() +
                          "/h/\n"                                // replaces the whole path
                          "options click 1007\nfolder cancel\n"  // changes nothing
                          "options click 1016\n"                 // the default again
                          "options click 1015\n",
                      nullptr, observe),
              0);
    // Five steps on the options dialog give five entries: the default before the first browse, g
    // before the second, h before the third, h again since that one was cancelled, and the default
    // after 1016. The '/' at the end of the second pick does not double the separator.
    EXPECT_EQ(seen, (std::vector<std::string>{def, g, h, h, def}));
}

TEST_F(OptionsTest, TheLayoutComesFromTheSettings)
{
    // The settings' control numbers are not the dialog's ids. Checked below are Ctrl02 as 1016,
    // Ctrl03 as 1007, Ctrl04 as 1008, Ctrl07 as 1021, Ctrl09 as 1022, Ctrl13 as 1026 and Ctrl14 as
    // 1027.
    fx.WriteIni(
        TestIni("[InstTypeDlg]\nWndSize=420,310\nWndTitle=選ぶ\nCtrl07Check=1\nCtrl03Enable=0\n"
                "Ctrl02Show=0\nCtrl04Pos=5,6\nCtrl04Size=200,22\nCtrl09Text=どうぞ\nCtrl13Text=%s%n\n"
                "Ctrl14Text=要る %d MB\n"));
    // Values are copied inside the observer while the dialog is up. Afterwards this pointer is
    // only compared with null, to prove that the observer ran and its checks were made.
    const ScriptedDialogWindow* window = nullptr;
    std::vector<int> stacking;
    bool desktopChecked = false;
    std::string message, free, need, title;
    int32_t width = 0;
    auto observe = [&](const ScriptedDialogWindow& w, const platform::DialogStep&) {
        window = &w;
        stacking = w.Stacking();
        desktopChecked = w.GetCheck(1021);
        message = w.GetItemText(1022);
        free = w.GetItemText(1026);
        need = w.GetItemText(1027);
        title = w.GetTitle();
        width = w.ClientWidth();
        const auto* folder = w.Find(1008);
        EXPECT_EQ(folder->rect.left, 5);
        EXPECT_EQ(folder->rect.Width(), 200);
        EXPECT_EQ(folder->rect.Height(), 22);
        EXPECT_FALSE(w.Find(1007)->enabled);
        EXPECT_FALSE(w.Find(1016)->shown);
        EXPECT_GT(w.IconWidth(), 0);
    };
    ASSERT_EQ(Install("options click 1015\n", nullptr, observe), 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(title, Sjis("選ぶ"));
    EXPECT_TRUE(desktopChecked);
    EXPECT_EQ(message, Sjis("どうぞ"));
    // A size text that is no "%d" format is shown as it is.
    EXPECT_EQ(free, "%s%n");
    EXPECT_EQ(need, Sjis("要る 1 MB"));
    // By ZPos, 0 on top: message, total, free, need, the group frames, then the buttons, the
    // folder field and the check boxes.
    EXPECT_EQ(stacking, (std::vector<int>{1022, 1025, 1026, 1027, 1024, 1023, 1009, 1015, 1016, 1007, 1008, 1018, 1020,
                                          1021, 1028}));
}

TEST_F(OptionsTest, TheSizesAreThoseOfTheFoldersFileSystem)
{
    std::string total;
    auto observe = [&](const ScriptedDialogWindow& w, const platform::DialogStep&) { total = w.GetItemText(1025); };
    ASSERT_EQ(Install("options click 1015\n", nullptr, observe), 0);
    // The folder does not exist yet: its file system is that of the nearest folder that does.
    test_process::Command python;
    // The expected size is worked out independently of the installer: blocks times fragment size,
    // divided by 1048576 with the remainder dropped. The folder asked is the parent of the install
    // folder, which has to exist for statvfs.
    python.args = {"python3", "-c", "import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_blocks*s.f_frsize//1048576)",
                   fx.Home() + "/.local/share"};
    test_process::Result df = test_process::Run(python);
    ASSERT_EQ(df.exitCode, 0) << df.err;
    std::string mb = df.out.substr(0, df.out.find('\n'));
    EXPECT_EQ(total, Sjis("全サイズ：" + mb + "MByte"));
}

TEST(SizeFormat, OnlyOneDecimalConversion)
{
    // A text counts as a format when it holds one "%d" and no other percent sign, so even the
    // escaped "%%d" is refused. A refused text is shown unchanged and the number is left out.
    const struct {
        const char* text;
        bool format;
        const char* shown;  // for 42
    } cases[] = {
        {"%d MB", true, "42 MB"},      {"free %d", true, "free 42"},
        {"%d%d", false, "%d%d"},       {"%s", false, "%s"},
        {"%%d", false, "%%d"},         {"none", false, "none"},
        {"%dMB %n", false, "%dMB %n"}, {"%x", false, "%x"},
        {"100%", false, "100%"},       {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInstTypeDlg::IsSizeFormat(c.text), c.format) << c.text;
        EXPECT_EQ(CInstTypeDlg::SizeText(c.text, 42), c.shown) << c.text;
    }
}

TEST_F(OptionsTest, FoldersTooLongForTheGameAreRefused)
{
    // The default folder is the data home + the default name + '\': make it 250 and 251 bytes.
    for (size_t length : {251u, 250u}) {
        SCOPED_TRACE(length);
        const std::string base = fx.Root() + "/d";
        // The closing part "\tovaleno\" is 10 bytes, so for 250 the data folder itself must be 240
        // bytes long. The fixture's root has to be shorter than that, because the subtraction is
        // unsigned.
        const size_t fill = length - SetupFixture::Engine(base, false).size() - std::string("\\tovaleno\\").size();
        const std::string data = base + std::string(fill, 'x');
        fs::create_directories(data);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        const std::string script = length > 250 ? "options click 1009\nbox ok\noptions click 1015\n"
                                                : "options click 1009\n";
        const int code = Install(script);
        // The variable belongs to the whole test process. It is cleared before the assertions,
        // since a failing ASSERT leaves the test at once and would pass it on to later tests.
        unsetenv("XDG_DATA_HOME");
        EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
        // 250 bytes, the closing '\' included, is the longest folder accepted. At 251 the dialog
        // shows its message and stays open, so the script needs 1015 to close it, and nothing has
        // been made on disk.
        if (length > 250) {
            EXPECT_EQ(code, 0);
            ASSERT_EQ(toolkit->Boxes().size(), 1u);
            EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("インストール先のフォルダ名が長すぎます。"));
            EXPECT_FALSE(fs::exists(data + "/tovaleno"));
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_TRUE(fs::exists(data + "/tovaleno/A.DAT"));
        }
    }
}

}  // namespace

namespace {

TEST_F(OptionsTest, ADefaultNameThatLeavesTheProgramsFolderIsRefused)
{
    // The first name climbs three levels at once, the second enters a folder and then climbs out
    // past where it began, so looking at the start of the name is not enough. The third begins
    // with a separator.
    for (const char* name : {"..\\..\\..\\outside", "a\\..\\..\\..\\b", "\\etc"}) {
        SCOPED_TRACE(name);
        fx.WriteIni(TestIni(std::string("[InstTypeDlg]\nCtrl04Text=") + name + "\n"));
        // Taken in each round after the settings are written, since they differ from name to name.
        const auto before = fx.Snapshot();
        EXPECT_EQ(Install("options click 1009\nbox ok\noptions click 1015\n"), 0);
        EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
        ASSERT_EQ(toolkit->Boxes().size(), 1u);
        EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("インストール先のフォルダを選択してください"));
        EXPECT_EQ(fx.Snapshot(), before);
        EXPECT_FALSE(fs::exists(fx.Root() + "/outside"));
    }
}

}  // namespace

namespace {

TEST_F(InstallTest, InstallingOntoTheSourcesLosesNothing)
{
    // The install folder chosen is the installer's own folder: opening a source for writing would
    // empty it. The copy stops with the failure message instead, and every source is intact.
    fx.WriteIni(TestIni("[InstTypeDlg]\nCtrl04Text=src\n"));
    const std::string a = Read(fx.Src() + "/A.DAT");
    const std::string ini = Read(fx.Src() + "/installer.ini");
    // The folder is accepted by the options dialog; it is the copy that stops, so the box is the
    // installation's failure message and the end code is 0.
    EXPECT_EQ(Install("options click 1007\nfolder pick " + fx.Root() + "\noptions click 1009\nbox ok\n"), 0);
    EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
    ASSERT_EQ(toolkit->Boxes().size(), 1u);
    EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("インストールを中止します。"));
    EXPECT_EQ(Read(fx.Src() + "/A.DAT"), a);
    // Rollback must not remove the sources either: here the destinations it might delete are the
    // very files it was copying from.
    EXPECT_EQ(Read(fx.Src() + "/SUB/B.DAT"), "abcdefgh");
    EXPECT_EQ(Read(fx.Src() + "/installer.ini"), ini);
}

}  // namespace
