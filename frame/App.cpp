#include "frame/App.h"

#include <cstdio>
#include <memory>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "base/MD5.h"
#include "base/RegCtrl.h"
#include "base/SystemTexts.h"
#include "frame/MainWindow.h"
#include "graphics/CPUFeature.h"
#include "platform/CrashGuard.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"

namespace {

std::string gInstallFolder;
std::string gIniPath;
std::string gStartScenario;
// The application object: the one main window of the process.
std::unique_ptr<CMainWindow> gApp;
std::unique_ptr<platform::SingleInstance> gInstance;

}  // namespace

CMainWindow* GetMainWindow() { return gApp.get(); }

const std::string& GetInstallFolder() { return gInstallFolder; }
const std::string& GetIniPath() { return gIniPath; }
const std::string& GetStartScenario() { return gStartScenario; }
void SetStartScenario(const std::string& name) { gStartScenario = name; }

bool IsStartScenarioName(const std::string& name)
{
    AddExecLog("IsStartScenarioName");
    if (name.empty() || name.size() > 255 || name[0] == '-' || name.find("..") != std::string::npos) return false;
    // A trail byte 0x5C of a double-byte character is no backslash.
    for (size_t i = 0; i < name.size();) {
        const uint8_t c = static_cast<uint8_t>(name[i]);
        if (platform::IsSjisLeadByte(c) && i + 1 < name.size()) {
            i += 2;
            continue;
        }
        if (c == '/' || c == '\\') return false;
        ++i;
    }
    return true;
}

void AddBackslash(std::string& path)
{
    if (path.empty()) return;
    size_t last = 0;
    for (size_t i = 0; i < path.size();) {
        last = i;
        i += platform::IsSjisLeadByte(static_cast<uint8_t>(path[i])) && i + 1 < path.size() ? 2 : 1;
    }
    if (!(last == path.size() - 1 && path[last] == '\\')) path += '\\';
}

std::string FindInstallFolder()
{
    AddExecLog("FindInstallFolder");
    std::string found;
    char folder[256];
    CRegCtrl reg(platform::RegistryRoot::CurrentUser);
    if (reg.GetString("SOFTWARE\\pelorus", "InstPath", folder)) {
        found = folder;
    } else {
        found = platform::CurrentDirectory().value_or("");
    }
    AddBackslash(found);
    return found;
}

std::string InstanceLockName(const std::string& installFolder)
{
    AddExecLog("InstanceLockName");
    // The folder as the file system has it, so that two spellings of one folder (letter case) are
    // one game; a folder that does not exist is taken as written.
    const std::string native = platform::NativePath(installFolder).value_or(installFolder);
    CMD5 md5;
    md5.setPlainText(native.c_str());
    return std::string(kInstanceName) + "-" + std::string(md5.getMD5Digest(), 16);
}

bool InitApp()
{
    AddExecLog("InitApp");
    gInstallFolder = FindInstallFolder();
    if (gInstallFolder.empty() || gInstallFolder.size() > kMaxInstallFolder) {
        std::string shown = gInstallFolder.empty() ? std::string("?") : gInstallFolder;
        char text[1024];
        std::snprintf(text, sizeof text, kInstallFolderTooLong, shown.c_str());
        platform::Get().dialogs->MessageBox(text, kGameTitle, platform::BoxIcon::Error, platform::BoxButtons::Ok);
        return false;
    }
    gIniPath = gInstallFolder + "Novel.ini";

    GameSrand(GameSeedOf(platform::Get().clock->Local()));
    // The pixel paths are chosen now, so that a PELORUS_DISABLE_SIMD word it does not know is
    // reported at start rather than at the first picture.
    PixelSimdLevel();

    gApp = std::make_unique<CMainWindow>();
    return gApp->Create();
}

void ReleaseApp()
{
    AddExecLog("ReleaseApp");
    gApp.reset();
    if (gInstance) {
        gInstance->Release();
        gInstance.reset();
    }
}

int WinMain(const GameOptions& options)
{
    platform::Services& services = platform::Get();
    SetStartScenario(options.startScenario);

    // 1-2. One instance of a game (an install folder): a second start raises the first and ends.
    // Headless runs have no window to raise and take no lock, so that tests and scripts can run
    // beside each other and beside a game being played.
    if (!services.headless) {
        const std::string folder = FindInstallFolder();
        const std::string shown = platform::NativePath(folder).value_or(folder);
        const std::string name = InstanceLockName(folder);
        gInstance = std::make_unique<platform::SingleInstance>();
        platform::EventLoop* events = services.events.get();
        std::string error;
        if (!gInstance->Acquire(
                name, [events] { events->Post(platform::msg::RaiseWindow); }, &error)) {
            gInstance.reset();
            if (!error.empty()) {
                // Nobody else holds it: the lock itself cannot be had. Better to run than not.
                std::fprintf(stderr, "game: single-instance lock: %s; running without it\n", error.c_str());
            } else if (platform::SingleInstance::SignalRunning(name)) {
                std::fprintf(stderr, "game: this game (%s) is already running: its window was raised\n", shown.c_str());
                return 0;
            } else {
                std::fprintf(stderr,
                             "game: this game (%s) is already running, but did not answer the request to "
                             "raise its window\n",
                             shown.c_str());
                return 0;
            }
        }
    }

    // 3.
    if (!InitApp()) {
        ReleaseApp();
        return -1;
    }

    // 4.
    InitExecLog();
    platform::InstallCrashHandlers();

    // 5. The message loop.
    bool closeAsked = false;
    platform::Message m;
    for (;;) {
        if (services.events->Peek(m)) {
            if (m.id == platform::msg::Quit) break;
            if (m.toWindow && gApp) gApp->SendMsg(m.id, m.wParam, m.lParam);
        }
        std::string what;
        bool ok = platform::RunGuarded(
            [&] {
                if (!gApp) return;
                gApp->OnIdle();
                if (options.faultFrame != 0 && gApp->GetFramesRun() >= options.faultFrame) {
                    platform::RaiseTestFault(options.faultKind);
                }
            },
            &what);
        if (!ok) {
            // 6. The crash path: the log, the message, the end.
            SaveExecLog(gInstallFolder.c_str());
            if (gApp) gApp->ErrorMsg(kCrashMessage, gInstallFolder.c_str());
            std::fprintf(stderr, "game: %s inside a frame; crash log written\n", what.c_str());
            ReleaseApp();
            return -1;
        }
        if (options.frameLimit != 0 && !closeAsked && gApp && gApp->GetFramesRun() >= options.frameLimit) {
            // As if the player clicked the close box.
            closeAsked = true;
            services.events->Post(platform::msg::Close);
        }
    }

    // 7.
    SaveExecLog(nullptr);
    int code = static_cast<int>(static_cast<intptr_t>(m.wParam));
    gApp.reset();
    if (gInstance) {
        gInstance->Release();
        gInstance.reset();
    }
    return code;
}
