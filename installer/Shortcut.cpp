/*
 * Creates and removes the program's launchers, as .desktop files, and its uninstall record in the
 * registry. A Create method gathers a Link, EntryText turns it into the file's text, and
 * CreateLink writes it. A Delete method builds the same text again, and DeleteLink removes the
 * file only if its bytes match, so a launcher that someone has edited stays. Nothing is remembered
 * between calls: removal needs the same target, names and arguments as creation.
 */
#include "installer/Shortcut.h"

#include "base/ExecLog.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "platform/Encoding.h"
#include "platform/FileMode.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

namespace {

// out is cleared first, so it is empty after any failure. On success it ends in '\' and a name can
// be appended directly.
bool EngineFolder(const std::optional<std::string>& native, std::string& out)
{
    out.clear();
    if (!native) return false;
    std::optional<std::string> engine = platform::EnginePath(*native);
    if (!engine || engine->empty()) return false;
    out = *engine;
    setup_path::AddBackslash(out);
    return true;
}

// Trailing slashes go, but a lone "/" stays, since the size test keeps the root from becoming
// empty. An empty result means there is no native form, and EntryText refuses it.
std::string NativeFolder(const std::string& engineFolder)
{
    std::optional<std::string> native = platform::NativePath(engineFolder);
    if (!native) return std::string();
    std::string s = *native;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Every missing folder of a folder path, from the root down.
void MakeFolders(const std::string& folder)
{
    for (size_t i : setup_path::Separators(folder)) {
        if (i == 0) continue;
        const std::string part = folder.substr(0, i);
        if (platform::StatPath(part) == platform::EntryKind::None && !platform::MakeDirectory(part)) return;
    }
}

// Null arguments become empty text, and the folder of the target becomes the working folder.
CShortcut::Link GameLink(const std::string& target, const std::string& name, const char* arguments)
{
    CShortcut::Link link;
    link.name = name;
    link.target = target;
    link.arguments = arguments != nullptr ? arguments : "";
    link.folder = setup_path::FolderOf(target);
    return link;
}

// A key name may have several levels, but the launcher is a single file: Maker\Game gives
// Maker-Game-uninstall.desktop.
std::string UninstallLauncherName(const std::string& keyName)
{
    std::string name = keyName;
    for (size_t i : setup_path::Separators(name)) name[i] = '-';
    return name + "-uninstall.desktop";
}

}  // namespace

// Follows the quoting rules for Exec in desktop entries: within the quotes a backslash goes before
// a double quote, backquote, dollar sign or backslash, and % is doubled because a single one
// starts a field code. So 5%$ becomes "5%%\$".
std::string CShortcut::QuoteExecArgument(std::string_view utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

// The second layer, applied to a whole value after any quoting. A backslash in a program path is
// therefore doubled twice: one becomes two in QuoteExecArgument and four in the file.
std::string CShortcut::EscapeValue(std::string_view utf8)
{
    std::string out;
    // Going byte by byte is enough in UTF-8, where no byte of a longer character equals an ASCII
    // one. A space needs its escape only at the very start, where readers drop blanks after the
    // equals sign.
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

// CreateLink and DeleteLink compare this text with the file byte for byte. Changing a key, the
// order or a line end means that launchers written earlier no longer match and are neither
// replaced nor removed. out is set only on success.
bool CShortcut::EntryText(const Link& link, std::string& out)
{
    AddExecLog("CShortcut::EntryText");
    std::optional<std::string> name = platform::SjisToUtf8(link.name);
    std::optional<std::string> target = platform::NativePath(link.target);
    std::optional<std::string> arguments = platform::SjisToUtf8(link.arguments);
    std::optional<std::string> description = platform::SjisToUtf8(link.description);
    const std::string folder = NativeFolder(link.folder);
    if (!name || !target || target->empty() || !arguments || !description || folder.empty()) return false;
    std::string exec = QuoteExecArgument(*target);
    // The arguments go in as one quoted argument, even when they contain spaces.
    if (!arguments->empty()) exec += " " + QuoteExecArgument(*arguments);
    out = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(*name) + "\n";
    if (!description->empty()) out += "Comment=" + EscapeValue(*description) + "\n";
    out += "Exec=" + EscapeValue(exec) + "\nPath=" + EscapeValue(folder) + "\nTerminal=false\n";
    return true;
}

// A file that already holds exactly this text is written again, so repeating an installation
// succeeds. Other contents, or an entry that cannot be read as a file, give false and are left
// alone. The file functions here take the native path, while StatPath and MakeExecutable take the
// engine path.
bool CShortcut::CreateLink(const std::string& linkPath, const Link& link, bool executable)
{
    AddExecLog("CShortcut::CreateLink");
    std::string text;
    std::optional<std::string> native = platform::NativePath(linkPath);
    if (!native || !EntryText(link, text)) return false;
    if (std::optional<std::string> old = platform::ReadWholeFile(*native)) {
        if (*old != text) return false;
    } else if (platform::StatPath(linkPath) != platform::EntryKind::None) {
        return false;
    }
    if (!platform::WriteFileAtomic(*native, text)) return false;
    return !executable || platform::MakeExecutable(linkPath);
}

// True also when there is nothing to remove: no usable path or text, no readable file, or
// different contents. False comes only from a failed removal of the matching file.
bool CShortcut::DeleteLink(const std::string& linkPath, const Link& link)
{
    AddExecLog("CShortcut::DeleteLink");
    std::string text;
    std::optional<std::string> native = platform::NativePath(linkPath);
    if (!native || !EntryText(link, text)) return true;
    std::optional<std::string> old = platform::ReadWholeFile(*native);
    if (!old || *old != text) return true;
    return platform::RemoveFile(linkPath);
}

bool CShortcut::DesktopFolder(std::string& out) { return EngineFolder(platform::DesktopFolder(), out); }

bool CShortcut::ProgramsFolder(std::string& out)
{
    if (!EngineFolder(platform::DataHomeFolder(), out)) return false;
    out += "applications\\";
    return true;
}

std::string CShortcut::UninstallKey(const std::string& keyName)
{
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + keyName;
}

// A missing desktop folder is a failure here; it is not created as the start menu folders are.
bool CShortcut::CreateDesktopLink(const std::string& target, const std::string& name)
{
    AddExecLog("CShortcut::CreateDesktopLink");
    std::string desktop;
    if (!DesktopFolder(desktop) || platform::StatPath(desktop) != platform::EntryKind::Directory) return false;
    // File managers start desktop launchers only when they may be executed.
    return CreateLink(desktop + name + ".desktop", GameLink(target, name, nullptr), true);
}

// name comes before target here but after it in CreateDesktopLink. Both are strings, so a swap
// compiles, and the launcher would then not be found or matched.
bool CShortcut::DeleteDesktopLink(const std::string& name, const std::string& target)
{
    AddExecLog("CShortcut::DeleteDesktopLink");
    std::string desktop;
    if (!DesktopFolder(desktop)) return true;
    return DeleteLink(desktop + name + ".desktop", GameLink(target, name, nullptr));
}

// Makes nothing and reports failure; DeleteQuickLaunchLink, with nothing to remove, reports
// success.
bool CShortcut::CreateQuickLaunchLink(const std::string&, const std::string&)
{
    AddExecLog("CShortcut::CreateQuickLaunchLink");
    return false;
}

bool CShortcut::DeleteQuickLaunchLink(const std::string&)
{
    AddExecLog("CShortcut::DeleteQuickLaunchLink");
    return true;
}

namespace {

// Used for both creation and removal, so that the two texts agree.
CShortcut::Link UninstallLauncher(const std::string& command, const std::string& displayName, const char* argument)
{
    CShortcut::Link link = GameLink(command, displayName + " (" + kTextUninstall + ")", argument);
    return link;
}

}  // namespace

bool CShortcut::CreateUninstallEntry(const std::string& keyName, const std::string& command,
                                     const std::string& displayName, const char* argument)
{
    AddExecLog("CShortcut::CreateUninstallEntry");
    using platform::RegistryRoot;
    const std::string key = UninstallKey(keyName);
    // Quoted, so that a folder with spaces stays one program; whoever runs it splits it into an
    // argument vector, never through a shell.
    std::string commandLine = "\"" + command + "\"";
    if (argument != nullptr) commandLine += std::string(" ") + argument;
    bool ok = platform::RegistrySetString(RegistryRoot::LocalMachine, key, "DisplayName", displayName);
    // The call stands before && ok so that it runs even when DisplayName could not be stored.
    ok = platform::RegistrySetString(RegistryRoot::LocalMachine, key, "UninstallString", commandLine) && ok;
    std::string programs;
    // The launcher's outcome does not reach ok, which speaks for the two registry values alone.
    if (ProgramsFolder(programs)) {
        MakeFolders(programs);
        CreateLink(programs + UninstallLauncherName(keyName), UninstallLauncher(command, displayName, argument), false);
    }
    return ok;
}

// command, displayName and argument serve only to rebuild the launcher's text; the registry key is
// found by keyName. The result is true whatever the two removals did.
bool CShortcut::DeleteUninstallEntry(const std::string& keyName, const std::string& command,
                                     const std::string& displayName, const char* argument)
{
    AddExecLog("CShortcut::DeleteUninstallEntry");
    platform::RegistryDeleteKey(platform::RegistryRoot::LocalMachine, UninstallKey(keyName));
    std::string programs;
    if (ProgramsFolder(programs))
        DeleteLink(programs + UninstallLauncherName(keyName), UninstallLauncher(command, displayName, argument));
    return true;
}

// An empty folder puts the launcher directly into the programs folder. Otherwise the closing '\'
// is needed twice: for MakeFolders to reach the last level, and for the file name to follow it.
bool CShortcut::CreateStartMenuLink(const std::string& target, const std::string& name, const std::string& folder,
                                    const char* arguments)
{
    AddExecLog("CShortcut::CreateStartMenuLink");
    std::string path;
    if (!ProgramsFolder(path)) return false;
    if (!folder.empty()) {
        path += folder;
        setup_path::AddBackslash(path);
    }
    MakeFolders(path);
    return CreateLink(path + name + ".desktop", GameLink(target, name, arguments), false);
}

// The strings come in another order than in CreateStartMenuLink: name and folder before target.
// The same arguments text is needed as well, since it is part of the bytes compared.
bool CShortcut::DeleteStartMenuLink(const std::string& name, const std::string& folder, const std::string& target,
                                    const char* arguments)
{
    AddExecLog("CShortcut::DeleteStartMenuLink");
    std::string programs;
    if (!ProgramsFolder(programs)) return true;
    std::string path = programs;
    if (!folder.empty()) {
        path += folder;
        setup_path::AddBackslash(path);
    }
    DeleteLink(path + name + ".desktop", GameLink(target, name, arguments));
    // The folder levels, the innermost first; those that are not empty stay.
    std::vector<size_t> cuts = setup_path::Separators(folder);
    for (size_t i = cuts.size(); i-- > 0;) platform::RemoveEmptyFolder(programs + folder.substr(0, cuts[i]));
    return true;
}
