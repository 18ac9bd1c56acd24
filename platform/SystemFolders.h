#pragma once
// The folders of the freedesktop base-directory and user-directory rules, as native paths without a
// trailing '/'. Any thread.
#include <optional>
#include <string>

namespace platform {

// $HOME, else the password database's home folder; nullopt when neither is known.
std::optional<std::string> HomeFolder();

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::optional<std::string> DataHomeFolder();

// The desktop: what `xdg-user-dir DESKTOP` prints (an absolute path), else $HOME/Desktop. The
// folder need not exist.
std::optional<std::string> DesktopFolder();

// $TMPDIR when it is an absolute path, else /tmp.
std::string TempFolder();

// A new folder of ours under TempFolder() named prefix + six random characters (mkdtemp, mode 0700);
// nullopt when it cannot be made.
std::optional<std::string> MakePrivateTempFolder(const std::string& prefix);

}  // namespace platform
