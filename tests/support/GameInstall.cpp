#include "support/GameInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"
#include "support/TitleFixture.h"
#include "tools/SnrAssembler.h"

GameInstall::GameInstall()
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", (dir_.native() + "/config").c_str(), 1);
    for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"})
        archive_fixture::MakeDir(dir_.native() + "/" + s);
    // A first scenario that waits for ever, so that a game started over the install keeps running.
    WriteScenario("START", "ATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n");
    // The title is the game's first screen: a game started over the install needs its pictures.
    title_fixture::PutTitle(native(), false);
    platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath", dir_.engine());
    InstallPlatform();
}

GameInstall::~GameInstall()
{
    platform::Uninstall();
    if (hadConfig_) {
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

void GameInstall::WriteScenario(const std::string& name, const std::string& text) const
{
    SnrAssembly assembly;
    std::string error;
    ASSERT_TRUE(AssembleScenario(text, assembly, error)) << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(dir_.native() + "/PXS/" + name + ".PXS", assembly.image));
}

void GameInstall::WriteFile(const std::string& relative, const std::string& bytes) const
{
    ASSERT_TRUE(archive_fixture::WriteBytes(dir_.native() + "/" + relative, bytes));
}

void GameInstall::InstallPlatform()
{
    platform::Install(platform::MakeHeadlessServices(true));
    Dialogs().SetEcho(false);
    Window().SetEcho(false);
}

platform::DrivenClock& GameInstall::Clock() { return static_cast<platform::DrivenClock&>(*platform::Get().clock); }

platform::RecordingDialogs& GameInstall::Dialogs()
{
    return static_cast<platform::RecordingDialogs&>(*platform::Get().dialogs);
}

platform::HeadlessWindow& GameInstall::Window()
{
    return static_cast<platform::HeadlessWindow&>(*platform::Get().window);
}

platform::ScriptedInput& GameInstall::Input() { return static_cast<platform::ScriptedInput&>(*platform::Get().input); }
