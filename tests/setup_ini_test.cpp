// The installer's settings reader: every section, key and default, the scanning rules of numbers
// and points, a missing file, values cut at 255 bytes, and the checks that refuse settings the
// program cannot build safe paths from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer/SetupApp.h"
#include "installer/SetupIni.h"
#include "installer/SetupSettings.h"
#include "platform/Encoding.h"
#include "support/SetupFixture.h"

namespace {

// Expected texts are written in UTF-8 and converted here, because the settings hold their strings
// in Shift-JIS.
std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

class SetupIniTest : public ::testing::Test {
protected:
    // The file name is appended without a separator, so the folder from Engine has to end with
    // one.
    std::string Ini() const { return SetupFixture::Engine(fx.Src(), true) + "installer.ini"; }
    // gtest builds a new fixture object for each test, so a settings file written through fx
    // belongs to that test.
    SetupFixture fx;
};

// An empty file still opens, and the read reports success; only a file that isn't there makes it
// fail. With no keys to find, each setting keeps the value it started with.
TEST_F(SetupIniTest, AnEmptyFileGivesEveryStartUpDefault)
{
    fx.WriteIni("");
    SetupSettings s;
    ASSERT_TRUE(ReadSetupSettings(Ini(), "installer", "installer.ini", s));
    // The value fields are references into s, so the table shows what the read left there and must
    // not outlive s.
    const struct {
        const char* key;
        const std::string& value;
        const char* expected;  // UTF-8
    } cases[] = {
        {"TitleName", s.titleName, "ゲームタイトル名"},         {"GameName", s.gameName, "ゲーム名"},
        {"UninstName", s.uninstName, "アンインストーラ名"},     {"AppDispName", s.appDispName, "アプリケーション名"},
        {"AppKeyName", s.appKeyName, "アプリケーションキー"},   {"GameFName", s.gameFName, "GAME.EXE"},
        {"StartMenuDir", s.startMenuDir, "会社名\\ゲーム名\\"}, {"DirectX", s.directX, "dxsetup.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, Sjis(c.expected)) << c.key;
    EXPECT_EQ(s.packetSize, 1048576);
    EXPECT_EQ(s.needSize, 100);
    // Seven default names come first, then the program and settings file names that were passed to
    // the read. Both lists get the same two at their end, so the installer's own files are copied
    // and removed with the rest.
    const std::vector<std::string> list = {"BGM",   "DATA",     "PXF",       "PXS",          "SE",
                                           "VOICE", "GAME.EXE", "installer", "installer.ini"};
    EXPECT_EQ(s.installFiles, list);
    EXPECT_EQ(s.uninstallFiles, list);
}

TEST_F(SetupIniTest, EveryStartUpKeyIsRead)
{
    // NumFile decides how many FileNN keys count: with 2, File00 and File01 are taken and File02
    // is ignored although it is there. The two lists have separate sections and separate counts.
    fx.WriteIni(
        "[Shortcut]\nTitleName=題名\nGameName=遊び\nUninstName=消す\nAppDispName=表示名\nAppKeyName=pelorus\n"
        "GameFName=bin\\game\nStartMenuDir=社\\\n"
        "[InstInfo]\nNumFile=2\nFile00=ONE\nFile01=SUB\\TWO\nFile02=NOT-READ\nPacketSize=512\nDirectX=dx\\setup\n"
        "NeedSize=7\n"
        "[UnInstInfo]\nNumFile=1\nFile00=X\n");
    SetupSettings s;
    ASSERT_TRUE(ReadSetupSettings(Ini(), "prog", "prog.INI", s));
    EXPECT_EQ(s.titleName, Sjis("題名"));
    EXPECT_EQ(s.gameName, Sjis("遊び"));
    EXPECT_EQ(s.uninstName, Sjis("消す"));
    EXPECT_EQ(s.appDispName, Sjis("表示名"));
    EXPECT_EQ(s.appKeyName, "pelorus");
    EXPECT_EQ(s.gameFName, "bin\\game");
    EXPECT_EQ(s.startMenuDir, Sjis("社\\"));
    // The program names passed in follow the listed files and aren't part of NumFile: 2 + 2 = 4
    // entries here, 1 + 2 = 3 for uninstalling.
    EXPECT_EQ(s.installFiles, (std::vector<std::string>{"ONE", "SUB\\TWO", "prog", "prog.INI"}));
    EXPECT_EQ(s.packetSize, 512);
    EXPECT_EQ(s.directX, "dx\\setup");
    EXPECT_EQ(s.needSize, 7);
    EXPECT_EQ(s.uninstallFiles, (std::vector<std::string>{"X", "prog", "prog.INI"}));
}

TEST_F(SetupIniTest, ListsKeepTheirDefaultNamesForKeysTheyLack)
{
    // File keys that are missing keep the default name of their number; beyond the defaults a
    // missing key is an empty name, which the check refuses.
    fx.WriteIni("[InstInfo]\nNumFile=9\nFile01=MINE\n[UnInstInfo]\nNumFile=0\n");
    SetupSettings s;
    ASSERT_TRUE(ReadSetupSettings(Ini(), "p", "p.INI", s));
    // NumFile=9 gives numbers 0 to 8. File01 is replaced, 0 and 2 to 6 keep their defaults, 7 and
    // 8 have neither key nor default and stay empty, and the program's two names bring the list to
    // 11.
    EXPECT_EQ(s.installFiles,
              (std::vector<std::string>{"BGM", "MINE", "PXF", "PXS", "SE", "VOICE", "GAME.EXE", "", "", "p", "p.INI"}));
    // A count of zero empties the default list, yet the program's own two names are still
    // appended.
    EXPECT_EQ(s.uninstallFiles, (std::vector<std::string>{"p", "p.INI"}));
    std::string why;
    // Reading accepts the empty names; only the check turns them down. It names the key of the
    // first one, File07, so the user can find the entry.
    EXPECT_FALSE(CheckSetupSettings(s, why));
    EXPECT_NE(why.find("File07"), std::string::npos) << why;
}

TEST_F(SetupIniTest, AMissingFileIsNotOpenedAndReadsNothing)
{
    SetupSettings s;
    EXPECT_FALSE(ReadSetupSettings(Ini(), "installer", "installer.ini", s));
    CSetupIni ini;
    // A failed Open leaves the reader usable. The reads after it behave as if the key were missing
    // and keep the caller's values, so callers fill in defaults beforehand.
    EXPECT_FALSE(ini.Open(Ini()));
    int32_t v = 42;
    std::string text = "kept";
    ini.ReadInt("InstInfo", "NumFile", v);
    ini.ReadString("Shortcut", "GameName", text);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(text, "kept");
}

// Leading blanks and a sign are accepted, and the scan ends at the first character that isn't a
// digit: "12abc" gives 12 and "0x10" gives 0, from the digit before the x. If no digit is found,
// or the number doesn't fit 32 bits, the destination isn't written. So 2147483648 is not clamped
// to the largest value; it leaves 99.
TEST_F(SetupIniTest, NumbersAreScannedAsTheSystemScansDecimal)
{
    const struct {
        const char* text;
        int32_t expected;  // 99 when the value stays as it was
    } cases[] = {
        {"12", 12},
        {"  12", 12},
        {"+7", 7},
        {"-3", -3},
        {"12abc", 12},
        {"abc", 99},
        {"", 99},
        {"-", 99},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"2147483648", 99},
        {"-2147483648", INT32_MIN},
        {"99999999999999999999", 99},
        {"\t5", 5},
    };
    for (const auto& c : cases) {
        fx.WriteIni(std::string("[S]\nK=") + c.text + "\n");
        CSetupIni ini;
        ASSERT_TRUE(ini.Open(Ini()));
        // Set again for each row, so that a value left untouched can be told from one written by
        // the row before.
        int32_t v = 99;
        ini.ReadInt("S", "K", v);
        EXPECT_EQ(v, c.expected) << "'" << c.text << "'";
    }
}

TEST_F(SetupIniTest, PointsAndSwitches)
{
    // Each coordinate is stored as soon as it is scanned, so a bad second number still leaves the
    // first one changed. Blanks are skipped before a number but not before the comma: "3, 4" gives
    // 3 and 4, while "3 ,4" stops at the blank and leaves y at 2. If the first number fails, as in
    // "a,4", neither is written.
    const struct {
        const char* text;
        int32_t x, y;  // starting from 1, 2
    } points[] = {
        {"3,4", 3, 4}, {"3, 4", 3, 4}, {"3 ,4", 3, 2}, {"3", 3, 2}, {"a,4", 1, 2}, {"3,b", 3, 2}, {"-5,-6", -5, -6},
    };
    for (const auto& c : points) {
        fx.WriteIni(std::string("[S]\nP=") + c.text + "\n");
        CSetupIni ini;
        ASSERT_TRUE(ini.Open(Ini()));
        int32_t x = 1, y = 2;
        ini.ReadPoint("S", "P", x, y);
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
    // A number is stored as 0 or 1, so 5 and -1 both become 1. Those rows start from the opposite
    // value to make the write visible. Text without a number keeps the old value, which takes two
    // rows, one from 1 and one from 0.
    const struct {
        const char* text;
        uint8_t start, expected;
    } switches[] = {{"0", 1, 0}, {"5", 0, 1}, {"-1", 0, 1}, {"x", 1, 1}, {"x", 0, 0}};
    for (const auto& c : switches) {
        fx.WriteIni(std::string("[S]\nB=") + c.text + "\n");
        CSetupIni ini;
        ASSERT_TRUE(ini.Open(Ini()));
        uint8_t b = c.start;
        ini.ReadBool("S", "B", b);
        EXPECT_EQ(b, c.expected) << c.text;
    }
}

TEST_F(SetupIniTest, LongValuesAreCutAt255BytesBetweenCharacters)
{
    const std::string ascii(300, 'a');
    // 127 two-byte characters and one more: 256 bytes, the last character does not fit whole.
    std::string wide;
    // In Shift-JIS the second byte of this character is 0x5C, the same as a backslash, so a reader
    // that looks at single bytes could take it for a separator.
    for (int i = 0; i < 128; ++i) wide += "表";
    fx.WriteIni("[S]\nA=" + ascii + "\nW=" + wide + "\n");
    CSetupIni ini;
    ASSERT_TRUE(ini.Open(Ini()));
    std::string a, w;
    ini.ReadString("S", "A", a);
    ini.ReadString("S", "W", w);
    EXPECT_EQ(a, std::string(255, 'a'));
    // The limit of 255 would leave room for one byte of the 128th character. That half is dropped,
    // so the value ends at 127 * 2 = 254 bytes and stays valid text.
    EXPECT_EQ(w.size(), 254u);
    EXPECT_EQ(w, Sjis(wide).substr(0, 254));
}

TEST_F(SetupIniTest, DialogSectionDefaults)
{
    fx.WriteIni("");
    CSetupIni ini;
    ASSERT_TRUE(ini.Open(Ini()));
    // ReadDlgSetting changes only what the section names, so the structure has to hold its
    // defaults before the call. With an empty file the result is those defaults unchanged.
    DlgSetting options = DefaultInstTypeDlgSetting();
    ReadDlgSetting(ini, "InstTypeDlg", true, options);
    EXPECT_EQ(options.width, 370);
    EXPECT_EQ(options.height, 300);
    EXPECT_EQ(options.title, Sjis("セットアップ"));
    // Rows are in control number order, so row n is checked against ctrls[n]. A check of -1 marks
    // controls that carry no check state; the four with 0 start unchecked. The z values use 0 to
    // 14 once each. The "%d" in the size texts is kept as written, since reading doesn't format
    // it.
    const struct {
        int x, y, w, h, z;
        const char* text;
        int check;
    } rows[15] = {
        {10, 240, 100, 40, 6, "インストール", -1},
        {110, 240, 100, 40, 7, "キャンセル", -1},
        {200, 60, 50, 30, 8, "標準", -1},
        {250, 60, 50, 30, 9, "参照", -1},
        {20, 30, 300, 20, 10, "tovaleno", -1},
        {20, 145, 200, 15, 11, "スタートメニューに登録", 0},
        {20, 160, 200, 15, 12, "クイック起動に登録", 0},
        {20, 175, 200, 15, 13, "デスクトップにショートカットを作成", 0},
        {20, 190, 200, 15, 14, "アプリケーション登録", 0},
        {20, 220, 161, 20, 0, "メッセージ", -1},
        {10, 10, 350, 110, 4, "インストール先", -1},
        {10, 130, 350, 80, 5, "その他", -1},
        {20, 60, 150, 15, 1, "全サイズ：%dMByte", -1},
        {20, 80, 150, 15, 2, "空サイズ：%dMByte", -1},
        {20, 100, 150, 15, 3, "必要サイズ：%dMByte", -1},
    };
    // Must stop the test when the count is wrong, because the loop indexes 15 controls.
    ASSERT_EQ(options.ctrls.size(), 15u);
    for (int n = 0; n < 15; ++n) {
        const DlgCtrlSetting& c = options.ctrls[n];
        EXPECT_EQ(c.show, 1) << n;
        EXPECT_EQ(c.enable, 1) << n;
        EXPECT_EQ(c.x, rows[n].x) << n;
        EXPECT_EQ(c.y, rows[n].y) << n;
        EXPECT_EQ(c.width, rows[n].w) << n;
        EXPECT_EQ(c.height, rows[n].h) << n;
        EXPECT_EQ(c.zPos, rows[n].z) << n;
        EXPECT_EQ(c.text, Sjis(rows[n].text)) << n;
        EXPECT_EQ(c.check, rows[n].check) << n;
    }

    // Both progress dialogs start from the same defaults, so the uninstall one also has the
    // installing title until its section gives a WndTitle.
    for (const char* section : {"InstDlg", "UnInstDlg"}) {
        DlgSetting progress = DefaultProgressDlgSetting();
        ReadDlgSetting(ini, section, false, progress);
        EXPECT_EQ(progress.width, 200);
        EXPECT_EQ(progress.height, 100);
        EXPECT_EQ(progress.title, Sjis("インストール中"));
        ASSERT_EQ(progress.ctrls.size(), 2u);
        const DlgCtrlSetting& bar = progress.ctrls[0];
        const DlgCtrlSetting& cancel = progress.ctrls[1];
        // Gathering the fields as ints compares a whole control at once and prints them as numbers
        // on failure.
        EXPECT_EQ((std::vector<int>{bar.show, bar.enable, bar.x, bar.y, bar.width, bar.height, bar.zPos}),
                  (std::vector<int>{1, 1, 10, 10, 100, 40, 0}));
        EXPECT_EQ(bar.text, "");
        EXPECT_EQ((std::vector<int>{cancel.show, cancel.enable, cancel.x, cancel.y, cancel.width, cancel.height,
                                    cancel.zPos}),
                  (std::vector<int>{1, 1, 100, 60, 100, 50, 1}));
        EXPECT_EQ(cancel.text, Sjis("キャンセル"));
    }
    UnInstDlgSetting uninst;
    // This read takes the path and opens the file itself, unlike ReadDlgSetting, which works on a
    // reader that is already open.
    ASSERT_TRUE(ReadUnInstDlgSetting(Ini(), uninst));
    EXPECT_EQ(uninst.msgBoxTitle, Sjis("アンインストール"));
    EXPECT_EQ(uninst.msgBoxMessage, Sjis("アンインストールしますか？"));

    // The flag picks the set of defaults: false for the menu before installation, true for the one
    // after it. One call fills both.
    TeatherDlgSetting inst(false), installed(true);
    ASSERT_TRUE(ReadTeatherDlgSettings(Ini(), inst, installed));
    const char* texts[5] = {"インストール", "アンインストール", "DirectX", "終了", "ゲーム開始"};
    // x, y and z order. The first two buttons share the place 50,300; that works because the
    // defaults show just one of them in each menu.
    const int pos[5][3] = {{50, 300, 0}, {50, 300, 1}, {150, 300, 2}, {250, 300, 3}, {150, 100, 4}};
    // Before installation the menu offers install, DirectX and exit; afterwards it offers
    // uninstall, DirectX, exit and game start.
    const uint8_t shownInst[5] = {1, 0, 1, 1, 0};
    const uint8_t shownUninst[5] = {0, 1, 1, 1, 1};
    for (const TeatherDlgSetting* t : {&inst, &installed}) {
        EXPECT_EQ(t->dlg.width, 400);
        EXPECT_EQ(t->dlg.height, 350);
        EXPECT_EQ(t->dlg.title, Sjis("セットアップ"));
        EXPECT_EQ(t->endConfEnable, 1);
        EXPECT_EQ(t->endConfText, Sjis("終了しますか？"));
        for (int n = 0; n < 5; ++n) {
            const DlgCtrlSetting& c = t->dlg.ctrls[n];
            EXPECT_EQ(c.x, pos[n][0]);
            EXPECT_EQ(c.y, pos[n][1]);
            EXPECT_EQ(c.width, 100);
            EXPECT_EQ(c.height, 40);
            EXPECT_EQ(c.zPos, pos[n][2]);
            EXPECT_EQ(c.text, Sjis(texts[n]));
            // Show and enable go together by default, so a hidden button is also disabled.
            const uint8_t on = (t == &inst ? shownInst : shownUninst)[n];
            EXPECT_EQ(c.show, on) << n;
            EXPECT_EQ(c.enable, on) << n;
        }
    }
}

TEST_F(SetupIniTest, DialogSectionKeysAreRead)
{
    // Control numbers in keys are two decimal digits: Ctrl10ZPos belongs to ctrls[10]. Position
    // and size are separate keys, each holding a pair, so either can be given alone.
    fx.WriteIni(
        "[InstTypeDlg]\nWndSize=500,400\nWndTitle=選ぶ\nCtrl07Check=1\nCtrl03Show=0\nCtrl02Enable=0\n"
        "Ctrl04Text=mygame\nCtrl04Pos=1,2\nCtrl04Size=3,4\nCtrl10ZPos=9\n"
        "[TeatherDlg_inst]\nCtrl04Show=1\nEndConfEnable=0\n"
        "[TeatherDlg_uninst]\nCtrl00Pos=7,8\nEndConfText=やめる？\n"
        "[UnInstDlg]\nMsgBoxTitle=題\nMsgBoxMessage=消す？\nWndTitle=削除中\n");
    CSetupIni ini;
    ASSERT_TRUE(ini.Open(Ini()));
    DlgSetting o = DefaultInstTypeDlgSetting();
    ReadDlgSetting(ini, "InstTypeDlg", true, o);
    EXPECT_EQ(o.width, 500);
    EXPECT_EQ(o.height, 400);
    EXPECT_EQ(o.title, Sjis("選ぶ"));
    EXPECT_EQ(o.ctrls[7].check, 1);
    EXPECT_EQ(o.ctrls[3].show, 0);
    EXPECT_EQ(o.ctrls[2].enable, 0);
    EXPECT_EQ(o.ctrls[4].text, "mygame");
    // Four different values show that Pos and Size each go to their own pair and that x and y
    // aren't swapped.
    EXPECT_EQ((std::vector<int>{o.ctrls[4].x, o.ctrls[4].y, o.ctrls[4].width, o.ctrls[4].height}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(o.ctrls[10].zPos, 9);

    TeatherDlgSetting inst(false), installed(true);
    ASSERT_TRUE(ReadTeatherDlgSettings(Ini(), inst, installed));
    // Control 4 is hidden by default before installation, so a 1 here can only come from the file.
    EXPECT_EQ(inst.dlg.ctrls[4].show, 1);
    EXPECT_EQ(inst.endConfEnable, 0);
    // The two menus have their own sections, and a key in one must not reach the other.
    // EndConfEnable=0 for inst leaves installed at 1, and moving installed's first button to 7,8
    // leaves inst's at 50.
    EXPECT_EQ(installed.endConfEnable, 1);
    EXPECT_EQ(installed.dlg.ctrls[0].x, 7);
    EXPECT_EQ(installed.dlg.ctrls[0].y, 8);
    EXPECT_EQ(inst.dlg.ctrls[0].x, 50);
    EXPECT_EQ(installed.endConfText, Sjis("やめる？"));

    // One section serves both the question box and the progress dialog: MsgBoxTitle names the box,
    // WndTitle the dialog.
    UnInstDlgSetting u;
    ASSERT_TRUE(ReadUnInstDlgSetting(Ini(), u));
    EXPECT_EQ(u.msgBoxTitle, Sjis("題"));
    EXPECT_EQ(u.msgBoxMessage, Sjis("消す？"));
    EXPECT_EQ(u.dlg.title, Sjis("削除中"));
}

TEST_F(SetupIniTest, SettingsThatWouldLeaveTheirFoldersAreRefused)
{
    // Paths must stay below their folder: no "..", no leading backslash and no drive letter. A
    // climb in the middle counts too, since SUB\..\..\B goes down one level and up two. GameName
    // and UninstName must be plain names without a backslash. StartMenuDir has to end in a
    // backslash unless it is empty, and AppKeyName needs more than a backslash.
    const struct {
        const char* lines;  // replacing the defaults of a usable file
        const char* mentions;
    } cases[] = {
        {"[InstInfo]\nNumFile=1\nFile00=..\\escape\n", "File00"},
        {"[InstInfo]\nNumFile=1\nFile00=\\etc\\passwd\n", "File00"},
        {"[InstInfo]\nNumFile=1\nFile00=C:\\game\n", "File00"},
        {"[InstInfo]\nNumFile=2\nFile00=A\nFile01=SUB\\..\\..\\B\n", "File01"},
        {"[UnInstInfo]\nNumFile=1\nFile00=/home\n", "UnInstInfo"},
        {"[InstInfo]\nNumFile=999\n", "NumFile"},
        {"[InstInfo]\nPacketSize=0\n", "PacketSize"},
        {"[InstInfo]\nPacketSize=-5\n", "PacketSize"},
        {"[Shortcut]\nGameFName=..\\game\n", "GameFName"},
        {"[InstInfo]\nDirectX=\\bin\\sh\n", "DirectX"},
        {"[Shortcut]\nStartMenuDir=a\\..\\..\\\n", "StartMenuDir"},
        {"[Shortcut]\nStartMenuDir=Company\n", "StartMenuDir"},
        {"[Shortcut]\nGameName=a\\b\n", "GameName"},
        {"[Shortcut]\nUninstName=..\n", "UninstName"},
        {"[Shortcut]\nAppKeyName=\n", "AppKeyName"},
        {"[Shortcut]\nAppKeyName=\\\n", "AppKeyName"},
    };
    for (const auto& c : cases) {
        // The first section of a name counts: the case's sections come before the usual ones.
        fx.WriteIni(std::string(c.lines) + "[InstInfo]\nNumFile=0\n[UnInstInfo]\nNumFile=0\n");
        SetupSettings s;
        // Reading doesn't judge values: it succeeds for each of these files, and the refusal comes
        // from the check. A caller has to run both before building a path.
        ASSERT_TRUE(ReadSetupSettings(Ini(), "installer", "installer.ini", s));
        std::string why;
        EXPECT_FALSE(CheckSetupSettings(s, why)) << c.lines;
        // The reason must name the offending key, which also proves that the row failed for its
        // own fault and not for another.
        EXPECT_NE(why.find(c.mentions), std::string::npos) << c.lines << " -> " << why;
    }
    // The same file without the bad line is usable, and an empty StartMenuDir puts the links
    // straight into the menu folder. 998 files and the program's two make the largest list.
    for (const char* good : {"", "[Shortcut]\nStartMenuDir=\n", "[InstInfo]\nNumFile=998\n"}) {
        fx.WriteIni(std::string(good) + "[InstInfo]\nNumFile=0\n[UnInstInfo]\nNumFile=0\n");
        SetupSettings s;
        ASSERT_TRUE(ReadSetupSettings(Ini(), "installer", "installer.ini", s));
        // 998 files beyond the seven defaults have empty names; give them names.
        for (size_t i = 7; i + 2 < s.installFiles.size(); ++i) s.installFiles[i] = "F" + std::to_string(i);
        std::string why;
        EXPECT_TRUE(CheckSetupSettings(s, why)) << good << why;
    }
}

TEST_F(SetupIniTest, TheSettingsFileSharesTheProgramsBaseName)
{
    // "Setup.bin" reads the settings of base name "Setup", whatever the letter case of its extension.
    fx.WriteSrc("Setup.bin", "x", true);
    fx.WriteSrc("Setup.ini", "[Shortcut]\nGameName=mine\n");
    SetupContext context;
    ASSERT_TRUE(LocateSetupProgram(fx.Src() + "/Setup.bin", context));
    EXPECT_EQ(context.programFolder, SetupFixture::Engine(fx.Src(), true));
    EXPECT_EQ(context.programFile, "Setup.bin");
    // iniFile takes the name as it stands on disk, with its lower-case extension, rather than the
    // ".INI" used when no file is found.
    EXPECT_EQ(context.iniFile, "Setup.ini");
    SetupSettings s;
    ASSERT_TRUE(ReadSetupSettings(context.IniPath(), context.programFile, context.iniFile, s));
    EXPECT_EQ(s.gameName, "mine");
    // The program comes before its settings file at the end of the list, both under their real
    // names.
    EXPECT_EQ(s.installFiles.back(), "Setup.ini");
    EXPECT_EQ(s.installFiles[s.installFiles.size() - 2], "Setup.bin");
    // Without a settings file the name it would have is base name + ".INI".
    SetupContext bare;
    // Locating succeeds although there is no settings file; only a later read would report that.
    ASSERT_TRUE(LocateSetupProgram(fx.Src() + "/other", bare));
    EXPECT_EQ(bare.iniFile, "other.INI");
}

}  // namespace
