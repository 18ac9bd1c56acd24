#pragma once
// The program: single instance, install folder, settings file, the message loop around the frame
// function and the crash path.
#include <cstdint>
#include <string>

class CMainWindow;

struct GameOptions {
    // Headless: stop after this many frames by closing the window as the player would (the close
    // question is answered yes). 0 runs until the window closes.
    uint32_t frameLimit = 0;
    // Test support: make frame number faultFrame fail with faultKind ("segv", "fpe", "throw").
    uint32_t faultFrame = 0;
    std::string faultKind;
    // game --start: the scenario that starts in place of the title (a new game); empty: the title.
    std::string startScenario;
};

// Runs the game; returns the process exit code. The platform services must be installed.
int WinMain(const GameOptions& options);

// Makes and starts the main window (false when start-up fails; ReleaseApp then frees what exists),
// and frees it with the single-instance lock.
bool InitApp();
void ReleaseApp();
// The main window of the process; null before InitApp and after ReleaseApp.
CMainWindow* GetMainWindow();

// Program-wide values set by InitApp (engine paths: Shift-JIS, '\' separators).
const std::string& GetInstallFolder();
const std::string& GetIniPath();
// The scenario of game --start, set by WinMain (tests that start the game themselves set it before
// InitApp); empty for the title.
const std::string& GetStartScenario();
void SetStartScenario(const std::string& name);
// A name game --start takes (Shift-JIS): a member of the scenario source, 1 to 255 bytes, with no
// folder in it (no '/', '\' or "..", double-byte characters walked as one) and no leading '-'.
bool IsStartScenarioName(const std::string& name);
// Adds a backslash unless the text ends with one; the last character is found walking double-byte
// characters as one, so a trail byte 0x5C is no backslash. Empty text stays empty.
void AddBackslash(std::string& path);
// The longest install folder the game accepts, in bytes.
// The settings file and the crash log beside it must still fit the 259 bytes paths may have.
constexpr size_t kMaxInstallFolder = 259 - 9;

// The stem of the single-instance lock's name.
inline constexpr char kInstanceName[] = "MIRAVERU";
// The install folder the game plays from: the registry store's InstPath, else the current folder;
// with a trailing backslash (empty when neither can be had).
std::string FindInstallFolder();
// The single-instance lock of the game in installFolder: the stem, '-' and 16 hexadecimal digits of
// the folder's MD5, so that every install folder is a game of its own.
std::string InstanceLockName(const std::string& installFolder);
