#pragma once
// A machine of its own for installer tests, under a temporary root:
//   src/        the installer's folder: its settings file "installer.ini" (written by the test, in
//               Shift-JIS), a program file "installer" and the files to install
//   home/       $HOME, with .local/share/applications, Desktop and .config (the registry store)
//   run/, tmp/  $XDG_RUNTIME_DIR and $TMPDIR
// HOME, XDG_RUNTIME_DIR and TMPDIR point there and XDG_DATA_HOME and XDG_CONFIG_HOME are unset for
// the fixture's lifetime (the old values come back afterwards).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/SetupContext.h"
#include "platform/headless/scripted_dialogs.h"

class SetupFixture {
public:
    SetupFixture();
    ~SetupFixture();
    SetupFixture(const SetupFixture&) = delete;
    SetupFixture& operator=(const SetupFixture&) = delete;

    const std::string& Root() const { return mRoot; }
    std::string Src() const { return mRoot + "/src"; }
    std::string Home() const { return mRoot + "/home"; }
    // Engine form of a native path under the root, with a trailing '\' for folders when asked.
    static std::string Engine(const std::string& native, bool folder);

    // Writes a file under src/ (folders made as needed).
    void WriteSrc(const std::string& relative, const std::string& bytes, bool executable = false) const;
    // The settings file from UTF-8 text, in Shift-JIS.
    void WriteIni(const std::string& utf8) const;
    // A program file "installer" in src/ that writes its arguments and working folder to a file
    // beside the root ("started.txt") when something starts it.
    void WriteRecordingProgram(const std::string& relative) const;
    std::string Started() const;

    // Every folder and file under home/ (with bytes and permission bits) and under tmp/.
    std::map<std::string, std::string> Snapshot() const;

    // A scripted toolkit on the script text (quiet unless echo), and a context on it whose
    // location is src/ and, with readSettings, whose settings, read from src/installer.ini, must be
    // usable (without, RunSetup reads them).
    std::unique_ptr<platform::ScriptedDialogToolkit> Toolkit(const std::string& script, bool echo = false) const;
    std::unique_ptr<SetupContext> Context(platform::DialogToolkit& toolkit, bool readSettings = true) const;

private:
    std::string mRoot;
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// Settings for tests (UTF-8): a game "テスト" under key "pelorus-test", files A.DAT, SUB\B.DAT and
// game installed, packets of 4 bytes; extra lines are appended (a later key of the same section
// name is ignored by the reader, so extras use sections of their own or replace by giving whole text).
std::string TestIni(const std::string& extra = std::string());
