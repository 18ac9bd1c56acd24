/*
 * Builds a throwaway home and installer folder, and points the process environment at them until
 * the destructor puts the old values back. Tests write the source files and settings first, then
 * get a scripted toolkit and a context that reads those settings. Afterwards Snapshot and Started
 * show what the installer left on disk and how it started a program. The environment belongs to
 * the whole process, so fixtures whose lifetimes overlap must end in reverse order of creation.
 * Setup failures throw instead of being reported as test expectations.
 */
#include "support/SetupFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "installer/SetupApp.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/headless/dialog_script.h"

namespace fs = std::filesystem;

namespace {

void Put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, so Started returns "" until the recording
// program has run.
std::string Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

SetupFixture::SetupFixture()
{
    // The temporary folder is looked up before TMPDIR is redirected below, so the root lies in the
    // caller's temporary folder and not inside itself.
    std::string pattern = (fs::temp_directory_path() / "pelorus-setup-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    // Resolving symbolic links gives the root the same spelling that a started program's pwd would
    // normally report.
    mRoot = fs::canonical(pattern).string();
    for (const char* d : {"src", "home/.local/share/applications", "home/Desktop", "home/.config", "run", "tmp"})
        fs::create_directories(mRoot + "/" + d);
    // An empty optional here means the variable is removed, not set to an empty string.
    const std::pair<const char*, std::optional<std::string>> env[] = {
        {"HOME", Home()},
        {"XDG_DATA_HOME", std::nullopt},
        {"XDG_CONFIG_HOME", std::nullopt},
        {"XDG_RUNTIME_DIR", mRoot + "/run"},
        {"TMPDIR", mRoot + "/tmp"},
    };
    for (const auto& [name, value] : env) {
        const char* old = std::getenv(name);
        // The old value is saved before the change, and an absent variable is saved as an empty
        // optional so that the destructor unsets it again.
        mSaved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

SetupFixture::~SetupFixture()
{
    for (const auto& [name, value] : mSaved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(mRoot, ec);
}

std::string SetupFixture::Engine(const std::string& native, bool folder)
{
    std::string e = platform::EnginePath(native).value();
    // The separator is added only when missing, so a root that already ends in one is not doubled.
    if (folder && (e.empty() || e.back() != '\\')) e += '\\';
    return e;
}

void SetupFixture::WriteSrc(const std::string& relative, const std::string& bytes, bool executable) const
{
    const std::string path = Src() + "/" + relative;
    Put(path, bytes);
    // A newly created file has no execute permission, so it is added after writing.
    if (executable) chmod(path.c_str(), 0755);
}

void SetupFixture::WriteIni(const std::string& utf8) const
{
    Put(Src() + "/installer.ini", platform::Utf8ToSjis(utf8).value());
}

void SetupFixture::WriteRecordingProgram(const std::string& relative) const
{
    // The script writes the working folder on the first line and one argument on each following
    // line. The redirection truncates the file, so only the latest start is kept. Quoting the path
    // allows spaces in the root.
    WriteSrc(relative, "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + mRoot + "/started.txt'\n",
             true);
}

std::string SetupFixture::Started() const { return Get(mRoot + "/started.txt"); }

// Keys are relative paths beginning with "home/" or "tmp/", and folders end in "/" with an empty
// value. The map sorts them, so two snapshots compare equal whatever order the directories were
// walked in.
std::map<std::string, std::string> SetupFixture::Snapshot() const
{
    std::map<std::string, std::string> out;
    for (const char* top : {"home", "tmp"}) {
        const fs::path base = mRoot + "/" + top;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(base)) {
            const std::string rel = std::string(top) + "/" + fs::relative(e.path(), base).string();
            if (e.is_directory()) {
                out[rel + "/"] = "";
            } else {
                struct stat st;
                stat(e.path().c_str(), &st);
                // The permission bits are written in decimal: mode 0644 gives the prefix "420:"
                // and 0755 gives "493:".
                out[rel] = std::to_string(st.st_mode & 0777) + ":" + Get(e.path().string());
            }
        }
    }
    return out;
}

std::unique_ptr<platform::ScriptedDialogToolkit> SetupFixture::Toolkit(const std::string& script, bool echo) const
{
    platform::DialogScript parsed;
    if (!parsed.Parse(script)) throw std::runtime_error("script: " + parsed.GetError());
    auto toolkit = std::make_unique<platform::ScriptedDialogToolkit>(parsed.GetSteps(), std::vector<std::string>{});
    toolkit->SetEcho(echo);
    return toolkit;
}

std::unique_ptr<SetupContext> SetupFixture::Context(platform::DialogToolkit& toolkit, bool readSettings) const
{
    auto context = std::make_unique<SetupContext>();
    // The context keeps only the toolkit's address, so the toolkit must outlive it.
    context->toolkit = &toolkit;
    if (!LocateSetupProgram(Src() + "/installer", *context)) throw std::runtime_error("locate");
    if (!readSettings) return context;
    std::string why;
    // The check runs only if reading succeeded; when reading fails, why is still empty and the
    // exception says just "settings: ".
    if (!ReadSetupSettings(context->IniPath(), context->programFile, context->iniFile, context->settings) ||
        !CheckSetupSettings(context->settings, why))
        throw std::runtime_error("settings: " + why);
    // The registry is made from the key name in the settings, so it comes after them and is not
    // created here when readSettings is false.
    context->registry = std::make_unique<CSetupRegistry>(context->settings.appKeyName);
    return context;
}

// The uninstall list names the folder SUB where the install list names SUB\B.DAT. Extra text
// follows the [UnInstInfo] lines, so it belongs to that section unless it opens its own.
std::string TestIni(const std::string& extra)
{
    return "[Shortcut]\n"
           "TitleName=テスト\n"
           "GameName=テスト\n"
           "UninstName=テストの削除\n"
           "AppDispName=テスト表示\n"
           "AppKeyName=pelorus-test\n"
           "GameFName=game\n"
           "StartMenuDir=会社\\テスト\\\n"
           "[InstInfo]\n"
           "NumFile=3\n"
           "File00=A.DAT\n"
           "File01=SUB\\B.DAT\n"
           "File02=game\n"
           "PacketSize=4\n"
           "NeedSize=1\n"
           "[UnInstInfo]\n"
           "NumFile=3\n"
           "File00=A.DAT\n"
           "File01=SUB\n"
           "File02=game\n" +
           extra;
}
