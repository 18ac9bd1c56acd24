#pragma once
// CShortcut: the installation's launchers, as freedesktop desktop entries (".desktop" files) in
// place of shell links, and its uninstall entry.
//
//   desktop      the desktop folder (xdg-user-dir DESKTOP, else ~/Desktop; never made when missing)
//   Start menu   the applications menu, $XDG_DATA_HOME/applications, with StartMenuDir as sub-folders
//                (which menus show as a name prefix of the entries)
//   Quick Launch has no place on Linux: nothing is made there
//   uninstall    the registry store's key "Software\Microsoft\Windows\CurrentVersion\Uninstall\" +
//                AppKeyName under the local machine (DisplayName, UninstallString) and a launcher
//                AppKeyName + "-uninstall.desktop" in the applications menu that runs the command
//
// A launcher is removed only when it is still the entry this program wrote for the same name and
// target, and an existing file of another content is never replaced: what the player or another
// program put there survives an installation, its rollback and its uninstallation.
// Engine paths throughout; no state.
#include <string>
#include <string_view>

class CShortcut {
public:
    struct Link {
        std::string name;         // shown name (Shift-JIS)
        std::string target;       // program
        std::string arguments;    // one argument or none
        std::string description;  // "" none
        std::string folder;       // working folder, ending in '\'
    };

    // The entry's text (UTF-8); false when a value has no UTF-8 form or a path no native one.
    static bool EntryText(const Link& link, std::string& out);
    // Quotes one argument for an entry's Exec key, before the key's own escaping.
    static std::string QuoteExecArgument(std::string_view utf8);
    // Escapes a string value of an entry (backslash, line breaks, tabs, a leading space).
    static std::string EscapeValue(std::string_view utf8);

    // Writes the entry to linkPath; true when written or already there with this content.
    static bool CreateLink(const std::string& linkPath, const Link& link, bool executable);
    // Deletes linkPath when it holds this entry; true when it is gone or was never ours.
    static bool DeleteLink(const std::string& linkPath, const Link& link);

    static bool CreateDesktopLink(const std::string& target, const std::string& name);
    static bool DeleteDesktopLink(const std::string& name, const std::string& target);
    static bool CreateQuickLaunchLink(const std::string& target, const std::string& name);
    static bool DeleteQuickLaunchLink(const std::string& name);
    // UninstallString := "\"" + command + "\"" + " " + argument (no argument: the quoted command).
    static bool CreateUninstallEntry(const std::string& keyName, const std::string& command,
                                     const std::string& displayName, const char* argument);
    static bool DeleteUninstallEntry(const std::string& keyName, const std::string& command,
                                     const std::string& displayName, const char* argument);
    static bool CreateStartMenuLink(const std::string& target, const std::string& name, const std::string& folder,
                                    const char* arguments);
    static bool DeleteStartMenuLink(const std::string& name, const std::string& folder, const std::string& target,
                                    const char* arguments);

    // The folders, ending in '\'; false when unknown.
    static bool DesktopFolder(std::string& out);
    static bool ProgramsFolder(std::string& out);
    static std::string UninstallKey(const std::string& keyName);
};
