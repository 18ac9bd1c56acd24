// The installation's record as the installer reads it back from the registry store: a store file
// of any content, then the install folder, the number of folders made and each of them, as the
// main menu and the uninstaller take them. What must hold: the count stays within the list's
// bound; a folder the uninstaller may remove is a usable folder inside the installation or one of
// the folders that hold it.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "installer/SetupPath.h"
#include "installer/SetupRegistry.h"
#include "installer/SetupSettings.h"
#include "installer/UnInstDlg.h"
#include "platform/Registry.h"
#include "support/FuzzSupport.h"

namespace {

std::string Store(const std::string& folder, const std::vector<std::string>& made, const char* count)
{
    std::string s = "[HKCU\\SOFTWARE\\pelorus]\nInstPath=" + folder + "\nNumDir=" + count + "\n";
    char name[32];
    for (size_t i = 0; i < made.size(); ++i) {
        std::snprintf(name, sizeof name, "MakeDir%03d", static_cast<int>(i));
        s += std::string(name) + "=" + made[i] + "\n";
    }
    return s;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    // The store as the installer writes it, taken from the store's file.
    std::vector<std::string> seeds;
    fuzz::Install::Get();
    const std::string store = platform::RegistryStorePath();
    mkdir(store.substr(0, store.rfind('/')).c_str(), 0755);
    const struct {
        const char* folder;
        std::vector<std::string> made;
    } installs[] = {
        {"\\home\\me\\.local\\share\\Game\\", {"\\home\\me\\.local\\share\\Game"}},
        {"\\opt\\Company\\Game\\", {"\\opt\\Company", "\\opt\\Company\\Game", "\\opt\\Company\\Game\\SAVE"}},
        {"\\g\\", {}},
    };
    CSetupRegistry registry("pelorus");
    for (const auto& i : installs) {
        registry.DeleteInstInfo();
        if (!registry.WriteInstInfo(i.folder, i.made)) __builtin_trap();
        FILE* f = std::fopen(store.c_str(), "rb");
        if (f == nullptr) __builtin_trap();
        std::string bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
        seeds.push_back(bytes);
    }
    registry.DeleteInstInfo();
    // A count past the list, and folders outside the installation.
    seeds.push_back(Store("\\a\\b\\", {"\\a", "\\c", "\\a\\b\\..\\c", ""}, "99999"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Install::Get();
    const std::string store = platform::RegistryStorePath();
    mkdir(store.substr(0, store.rfind('/')).c_str(), 0755);
    if (!fuzz::Install::Get().PutFile("config/pelorus/registry", fuzz::Bytes(data, size))) __builtin_trap();

    CSetupRegistry registry("pelorus");
    std::string folder;
    const bool installed = registry.GetInstPath(folder);
    if (installed != !folder.empty() || installed != registry.IsInstalled() || folder.size() > 255) __builtin_trap();
    if (installed && !registry.IsRunningFromInstallFolder(folder)) __builtin_trap();
    const bool usable = setup_path::IsInstallFolder(folder);
    const int32_t n = registry.GetNumDir();
    if (n < 0 || n > kMaxListEntries) __builtin_trap();
    for (int32_t i = 0; i < n; ++i) {
        std::string made;
        const bool found = registry.GetMakeDir(i, made);
        if (found == made.empty() || made.size() > 255) __builtin_trap();
        if (!usable || made.empty() || !CUnInstDlg::MayRemoveFolder(made, folder)) continue;
        if (!setup_path::IsInstallFolder(made + "\\")) __builtin_trap();
        if (!setup_path::IsInside(made, folder) && !setup_path::IsInside(folder, made + "\\")) __builtin_trap();
    }
    return 0;
}
