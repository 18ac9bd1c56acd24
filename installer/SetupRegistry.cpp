/*
 * Keeps the record of an installation under one key of the current user: the install path, the
 * number of folders created and one numbered value for each of them. WriteInstInfo stores it, and
 * the getters read it back for the checks on whether and where the program is installed. Nothing
 * is cached, so each query reads the registry store anew. DeleteInstInfo drops the key, so folder
 * names still needed must be fetched before it is called.
 */
#include "installer/SetupRegistry.h"

#include <cstdio>

#include "base/ExecLog.h"
#include "base/RegCtrl.h"
#include "installer/SetupSettings.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

CSetupRegistry::CSetupRegistry(const std::string& appKeyName) : mAppKeyName(appKeyName)
{
    AddExecLog("CSetupRegistry::CSetupRegistry");
}

std::string CSetupRegistry::Key() const { return "SOFTWARE\\" + mAppKeyName; }

bool CSetupRegistry::GetInstPath(std::string& out) const
{
    AddExecLog("CSetupRegistry::GetInstPath");
    char buffer[256];
    CRegCtrl reg(platform::RegistryRoot::CurrentUser);
    reg.GetString(Key().c_str(), "InstPath", buffer);
    out = buffer;
    // An empty path counts as no installation, and IsInstalled rests on this result.
    return !out.empty();
}

bool CSetupRegistry::IsInstalled() const
{
    AddExecLog("CSetupRegistry::IsInstalled");
    std::string path;
    return GetInstPath(path);
}

bool CSetupRegistry::SameFolder(const std::string& a, const std::string& b)
{
    AddExecLog("CSetupRegistry::SameFolder");
    return platform::CompareNoCase(a, b) == 0;
}

bool CSetupRegistry::IsRunningFromInstallFolder(const std::string& runningFolder) const
{
    AddExecLog("CSetupRegistry::IsRunningFromInstallFolder");
    std::string path;
    return GetInstPath(path) && SameFolder(runningFolder, path);
}

bool CSetupRegistry::GetProgramFilesDir(std::string& out)
{
    AddExecLog("CSetupRegistry::GetProgramFilesDir");
    // Cleared first, so that out is empty after a failure.
    out.clear();
    std::optional<std::string> data = platform::DataHomeFolder();
    if (!data) return false;
    std::optional<std::string> engine = platform::EnginePath(*data);
    if (!engine || engine->empty()) return false;
    out = *engine;
    if (out.back() != '\\') out += '\\';
    return true;
}

bool CSetupRegistry::WriteInstInfo(const std::string& installFolder,
                                   const std::vector<std::string>& createdFolders) const
{
    AddExecLog("CSetupRegistry::WriteInstInfo");
    using platform::RegistryRoot;
    const std::string key = Key();
    bool ok = platform::RegistrySetString(RegistryRoot::CurrentUser, key, "InstPath", installFolder);
    // The write stands to the left of && so that it is tried even when an earlier one failed; ok
    // still ends false if one of them did.
    ok = platform::RegistrySetString(RegistryRoot::CurrentUser, key, "NumDir", std::to_string(createdFolders.size())) &&
         ok;
    for (size_t i = 0; i < createdFolders.size(); ++i) {
        char name[32];
        // Folder 0 is stored as MakeDir000 and folder 12 as MakeDir012. GetMakeDir builds the name
        // with the same format, so the two must change together.
        std::snprintf(name, sizeof name, "MakeDir%03d", static_cast<int>(i));
        ok = platform::RegistrySetString(RegistryRoot::CurrentUser, key, name, createdFolders[i]) && ok;
    }
    return ok;
}

int32_t CSetupRegistry::GetNumDir() const
{
    AddExecLog("CSetupRegistry::GetNumDir");
    std::optional<std::string> v = platform::RegistryGetString(platform::RegistryRoot::CurrentUser, Key(), "NumDir");
    // Up to nine digits fit into 32 bits without overflow. A missing, empty or longer value, or
    // one with a sign or a space, counts as no folders.
    if (!v || v->empty() || v->size() > 9) return 0;
    int32_t n = 0;
    for (char c : *v) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    // An installation never records more folders than its list holds; a larger count is damage.
    return n > kMaxListEntries ? kMaxListEntries : n;
}

bool CSetupRegistry::GetMakeDir(int32_t index, std::string& out) const
{
    AddExecLog("CSetupRegistry::GetMakeDir");
    char name[32];
    std::snprintf(name, sizeof name, "MakeDir%03d", static_cast<int>(index));
    char buffer[256];
    CRegCtrl reg(platform::RegistryRoot::CurrentUser);
    reg.GetString(Key().c_str(), name, buffer);
    out = buffer;
    // False for an empty entry, so a caller can tell it from a folder name.
    return !out.empty();
}

void CSetupRegistry::DeleteInstInfo() const
{
    AddExecLog("CSetupRegistry::DeleteInstInfo");
    // The result of the deletion is not passed on; a caller that needs to know can ask IsInstalled
    // afterwards.
    platform::RegistryDeleteKey(platform::RegistryRoot::CurrentUser, Key());
}
