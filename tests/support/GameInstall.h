#pragma once
// A game installed for a test: a temporary install folder with the six data sources as folders, a
// first scenario and the title's pictures (support/TitleFixture.h), a registry store of its own
// that points the game at it, and the headless platform with a driven clock, message boxes and
// window kept quiet. Restores XDG_CONFIG_HOME.
#include <string>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "support/ArchiveFixture.h"

namespace platform {
class HeadlessWindow;
class ScriptedInput;
}  // namespace platform

class GameInstall {
public:
    GameInstall();
    ~GameInstall();
    GameInstall(const GameInstall&) = delete;
    GameInstall& operator=(const GameInstall&) = delete;

    const std::string& native() const { return mDir.native(); }
    // The install folder as the game names it (ends in '\').
    std::string engine() const { return mDir.engine(); }
    std::string IniPath() const { return engine() + "Novel.ini"; }

    // Compiles scenario text (the form of docs/scenario-text.md) into PXS/<name>.PXS.
    void WriteScenario(const std::string& name, const std::string& text) const;
    void WriteFile(const std::string& relative, const std::string& bytes) const;

    // Installs a fresh headless platform (after a test released the old one).
    static void InstallPlatform();

    static platform::DrivenClock& Clock();
    static platform::RecordingDialogs& Dialogs();
    static platform::HeadlessWindow& Window();
    static platform::ScriptedInput& Input();

private:
    archive_fixture::TempDir mDir;
    bool mHadConfig = false;
    std::string mOldConfig;
};
