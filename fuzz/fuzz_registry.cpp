// The registry store: a store file of any content read, then a value set, read back and deleted,
// and a key deleted. A value that was set reads back unchanged, whatever its bytes; a value of
// another name keeps what it had.
#include <sys/stat.h>

#include <optional>

#include "base/RegCtrl.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "support/FuzzSupport.h"

namespace {

// The input: key, name, value, another name (each up to a line break), then the store file.
std::string Input(const char* key, const char* name, const char* value, const char* other, const std::string& store)
{
    return std::string(key) + '\n' + name + '\n' + value + '\n' + other + '\n' + store;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        Input("SOFTWARE\\pelorus", "InstPath", "\\home\\me\\game\\", "Other",
              "[HKCU\\SOFTWARE\\pelorus]\nInstPath=\\home\\me\\old\\\nOther=1\n"),
        Input("SOFTWARE\\a\\b", "x", "with = and ] and \x01", "y",
              "[HKLM\\SOFTWARE\\a]\ny=2\n[HKCU\\SOFTWARE\\a\\b]\nx=\\x01\n"),
        Input("K", "N", "", "M", ""),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string rest = fuzz::Bytes(data, size);
    std::string part[4];
    for (std::string& p : part) {
        const size_t eol = rest.find('\n');
        if (eol == std::string::npos) return 0;
        p = rest.substr(0, eol);
        rest.erase(0, eol + 1);
    }
    const auto& [key, name, value, other] = part;
    fuzz::Install::Get();
    const std::string store = platform::RegistryStorePath();
    mkdir(store.substr(0, store.rfind('/')).c_str(), 0755);
    if (!fuzz::Install::Get().PutFile("config/pelorus/registry", rest)) __builtin_trap();

    const auto root = size % 2 ? platform::RegistryRoot::CurrentUser : platform::RegistryRoot::LocalMachine;
    char out[256];
    CRegCtrl(root).GetString(key.c_str(), name.c_str(), out);
    const std::optional<std::string> otherBefore = platform::RegistryGetString(root, key, other);
    if (platform::RegistrySetString(root, key, name, value)) {
        if (platform::RegistryGetString(root, key, name) != value) __builtin_trap();
        if (platform::CompareNoCase(other, name) != 0 && platform::RegistryGetString(root, key, other) != otherBefore)
            __builtin_trap();
        platform::RegistryDeleteValue(root, key, name);
        if (platform::RegistryGetString(root, key, name)) __builtin_trap();
    }
    platform::RegistryDeleteKey(root, key);
    return 0;
}
