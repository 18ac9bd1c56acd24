#include "frame/App.h"

#include <cstdio>
#include <memory>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "base/RegCtrl.h"
#include "base/SystemTexts.h"
#include "frame/MainWindow.h"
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

bool InitApp()
{
    AddExecLog("InitApp");
    char folder[256];
    CRegCtrl reg(platform::RegistryRoot::CurrentUser);
    if (reg.GetString("SOFTWARE\\pelorus", "InstPath", folder)) {
        gInstallFolder = folder;
    } else {
        gInstallFolder = platform::CurrentDirectory().value_or("");
    }
    AddBackslash(gInstallFolder);
    if (gInstallFolder.empty() || gInstallFolder.size() > kMaxInstallFolder) {
        std::string shown = gInstallFolder.empty() ? std::string("?") : gInstallFolder;
        char text[1024];
        std::snprintf(text, sizeof text, kInstallFolderTooLong, shown.c_str());
        platform::Get().dialogs->MessageBox(text, kGameTitle, platform::BoxIcon::Error, platform::BoxButtons::Ok);
        return false;
    }
    gIniPath = gInstallFolder + "Novel.ini";

    GameSrand(GameSeedOf(platform::Get().clock->Local()));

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
    gStartScenario = options.startScenario;

    // 1-2. One instance: a second one raises the first and ends.
    gInstance = std::make_unique<platform::SingleInstance>();
    platform::EventLoop* events = services.events.get();
    if (!gInstance->Acquire(kInstanceName, [events] { events->Post(platform::msg::RaiseWindow); })) {
        gInstance.reset();
        platform::SingleInstance::SignalRunning(kInstanceName);
        return 0;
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
