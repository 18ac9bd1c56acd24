/*
 * Builds a complete temporary install and puts the headless platform over it. The constructor
 * redirects the settings folder, makes the source folders, fills them, registers the install path
 * and installs the platform last, so whatever the platform reads is already there. The destructor
 * removes the platform first and then restores the environment. The static accessors reach into
 * whichever platform is installed at the moment.
 */
#include "support/GameInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/DataSourceId.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"
#include "support/MesWndInstall.h"
#include "support/TitleFixture.h"
#include "tools/SnrAssembler.h"

GameInstall::GameInstall()
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Remembers unset apart from empty, so the destructor can remove the variable instead of
    // setting it to an empty string.
    mHadConfig = old != nullptr;
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    if (old) mOldConfig = old;
    setenv("XDG_CONFIG_HOME", (mDir.native() + "/config").c_str(), 1);
    // The folders must exist before the scenario, title and message window files are written into
    // them.
    for (const DataSourceDesc& s : kDataSources) archive_fixture::MakeDir(mDir.native() + "/" + s.name);
    // A first scenario that waits for ever, so that a game started over the install keeps running.
    WriteScenario("START", "ATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n");
    // The title is the game's first screen: a game started over the install needs its pictures.
    title_fixture::PutTitle(native(), false);
    // The first scenario runs on the scenario screen, which has the message window.
    meswnd_install::PutMesWnd(native());
    platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath", mDir.engine());
    InstallPlatform();
}

GameInstall::~GameInstall()
{
    platform::Uninstall();
    if (mHadConfig) {
        setenv("XDG_CONFIG_HOME", mOldConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

void GameInstall::WriteScenario(const std::string& name, const std::string& text) const
{
    SnrAssembly assembly;
    std::string error;
    // Stops only this function; a caller, the constructor included, carries on with the failure
    // recorded.
    ASSERT_TRUE(AssembleScenario(text, assembly, error)) << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/PXS/" + name + ".PXS", assembly.image));
}

void GameInstall::WriteFile(const std::string& relative, const std::string& bytes) const
{
    ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/" + relative, bytes));
}

void GameInstall::InstallPlatform()
{
    platform::Install(platform::MakeHeadlessServices(true));
    // Echo is set on the newly installed objects, so it has to be repeated with each fresh
    // platform.
    Dialogs().SetEcho(false);
    Window().SetEcho(false);
}

// The casts in these accessors hold only while the headless services are installed.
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
