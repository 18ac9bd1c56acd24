// The registry store file, shared by the game (which reads it) and the installer (which writes it).
//
// Format: lines ending in "\n". A line "[ROOT\key\path]" opens a key, ROOT being HKCU (current
// user) or HKLM (local machine); the "name=value" lines below it are that key's string values,
// split at the first '='. Names and key paths are written with the bytes '%', '=', '[', ']', ';'
// and the control bytes 0x00-0x1F and 0x7F as "%XX" (two upper-case hex digits); values escape
// '%' and the control bytes the same way; every other byte is stored as it is (engine text is
// Shift-JIS), so any value round-trips. A "%" not followed by two hex digits reads as itself.
// Nothing is trimmed. Blank lines, ';' comments and lines that are neither are kept as they
// are when the file is rewritten, in the key they stand under, and so are the values and keys a
// change does not touch. A key may have no values.
//
//   ; Pelorus registry store
//   [HKCU\SOFTWARE\pelorus]
//   InstPath=\home\me\Games\Miraveru\      <- the install folder, an engine path
//   NumDir=1
//
// The file is re-read on every call and rewritten whole through WriteFileAtomic, so another
// process sees the old or the new store, never a mix.
#include "platform/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

std::mutex gStoreLock;

const char* RootName(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM"; }

bool SameName(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string Escape(std::string_view s, bool isName)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool escape = IsControl(c) || c == '%' || (isName && (c == '=' || c == '[' || c == ']' || c == ';'));
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Lines read from the file keep their text and are written back as they were unless changed;
// new and changed values have no text and are written from their fields.
struct Entry {
    bool isValue = false;
    std::string name, value;  // decoded, when isValue
    std::string raw;          // the line as it stood
};

struct Key {
    bool parsed = false;  // false: a header we do not understand
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string path;       // decoded
    std::string rawHeader;  // empty for a key made here
    std::vector<Entry> entries;
};

struct Store {
    std::vector<std::string> lead;  // lines before the first key
    std::vector<Key> keys;
};

Store Parse(std::string_view text)
{
    Store store;
    Key* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            Key key;
            key.rawHeader = std::string(line);
            std::string inner = Unescape(line.substr(1, line.size() - 2));
            size_t sep = inner.find('\\');
            std::string_view root = std::string_view(inner).substr(0, sep);
            if (sep != std::string::npos && (SameName(root, "HKCU") || SameName(root, "HKLM"))) {
                key.parsed = true;
                key.root = SameName(root, "HKCU") ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
                key.path = inner.substr(sep + 1);
            }
            store.keys.push_back(std::move(key));
            current = &store.keys.back();
            continue;
        }

        Entry entry;
        entry.raw = std::string(line);
        size_t eq = line.find('=');
        if (current && !line.empty() && line.front() != ';' && eq != std::string_view::npos) {
            entry.isValue = true;
            entry.name = Unescape(line.substr(0, eq));
            entry.value = Unescape(line.substr(eq + 1));
        }
        if (current)
            current->entries.push_back(std::move(entry));
        else
            store.lead.push_back(std::move(entry.raw));
    }
    return store;
}

std::string Serialise(const Store& store)
{
    std::string out;
    for (const std::string& line : store.lead) out.append(line).append("\n");
    for (const Key& key : store.keys) {
        if (key.rawHeader.empty())
            out.append("[").append(Escape(std::string(RootName(key.root)) + "\\" + key.path, true)).append("]\n");
        else
            out.append(key.rawHeader).append("\n");
        for (const Entry& e : key.entries) {
            if (e.isValue && e.raw.empty())
                out.append(Escape(e.name, true)).append("=").append(Escape(e.value, false)).append("\n");
            else
                out.append(e.raw).append("\n");
        }
    }
    return out;
}

bool SameKey(const Key& key, RegistryRoot root, std::string_view path)
{
    return key.parsed && key.root == root && SameName(key.path, path);
}

// True when key lies below the key called parent: its path is parent's, a backslash that is a
// character of its own (not the trail byte of a double-byte character) and more.
bool IsBelow(const Key& key, RegistryRoot root, std::string_view parent)
{
    if (!key.parsed || key.root != root || key.path.size() <= parent.size() + 1) return false;
    size_t i = 0;
    while (i < parent.size()) i += IsSjisLeadByte(static_cast<uint8_t>(key.path[i])) ? 2 : 1;
    return i == parent.size() && key.path[i] == '\\' && SameName(std::string_view(key.path).substr(0, i), parent);
}

// The store as it is on disk; an empty store when there is no file, nullopt when the file exists
// but cannot be read (so that a write does not replace it).
std::optional<Store> Load(const std::string& file)
{
    if (file.empty()) return std::nullopt;
    std::optional<std::string> text = ReadWholeFile(file);
    if (!text) {
        struct stat st;
        if (stat(file.c_str(), &st) == 0 || errno != ENOENT) return std::nullopt;
        return Store{};
    }
    return Parse(*text);
}

// Creates every missing folder on the way to the store file, private to the user.
bool MakeParents(const std::string& file)
{
    for (size_t i = 1; i < file.size(); ++i) {
        if (file[i] != '/') continue;
        std::string dir = file.substr(0, i);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool Save(const std::string& file, const Store& store)
{
    std::string text = Serialise(store);
    if (store.lead.empty()) text = "; Pelorus registry store\n" + text;
    return MakeParents(file) && WriteFileAtomic(file, text);
}

}  // namespace

std::string RegistryStorePath()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules ask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/pelorus/registry";

    std::string home;
    const char* env = std::getenv("HOME");
    if (env && env[0] == '/') {
        home = env;
    } else {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    if (home.empty()) return std::string();
    return home + "/.config/pelorus/registry";
}

std::optional<std::string> RegistryGetString(RegistryRoot root, std::string_view key, std::string_view name)
{
    std::lock_guard<std::mutex> lock(gStoreLock);
    std::optional<Store> store = Load(RegistryStorePath());
    if (!store) return std::nullopt;
    for (const Key& k : store->keys) {
        if (!SameKey(k, root, key)) continue;
        for (const Entry& e : k.entries)
            if (e.isValue && SameName(e.name, name)) return e.value;
        return std::nullopt;
    }
    return std::nullopt;
}

bool RegistrySetString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value)
{
    if (key.empty()) return false;
    std::lock_guard<std::mutex> lock(gStoreLock);
    std::string file = RegistryStorePath();
    std::optional<Store> store = Load(file);
    if (!store) return false;

    Key* target = nullptr;
    for (Key& k : store->keys)
        if (SameKey(k, root, key)) {
            target = &k;
            break;
        }
    if (!target) {
        Key k;
        k.parsed = true;
        k.root = root;
        k.path = std::string(key);
        store->keys.push_back(std::move(k));
        target = &store->keys.back();
    }
    for (Entry& e : target->entries)
        if (e.isValue && SameName(e.name, name)) {
            e.value = std::string(value);
            e.raw.clear();
            return Save(file, *store);
        }
    Entry e;
    e.isValue = true;
    e.name = std::string(name);
    e.value = std::string(value);
    // After the key's last value, ahead of any blank lines that separate it from the next key.
    auto at = target->entries.end();
    while (at != target->entries.begin() && !(at - 1)->isValue && (at - 1)->raw.empty()) --at;  // blank lines
    target->entries.insert(at, std::move(e));
    return Save(file, *store);
}

bool RegistryDeleteValue(RegistryRoot root, std::string_view key, std::string_view name)
{
    std::lock_guard<std::mutex> lock(gStoreLock);
    std::string file = RegistryStorePath();
    std::optional<Store> store = Load(file);
    if (!store) return false;
    for (Key& k : store->keys) {
        if (!SameKey(k, root, key)) continue;
        // A hand-written store may give a name twice; reads take the first, so every one goes, or
        // the next would be read in its place.
        const auto named = [name](const Entry& e) { return e.isValue && SameName(e.name, name); };
        const auto gone = std::remove_if(k.entries.begin(), k.entries.end(), named);
        if (gone == k.entries.end()) return false;
        k.entries.erase(gone, k.entries.end());
        return Save(file, *store);
    }
    return false;
}

bool RegistryDeleteKey(RegistryRoot root, std::string_view key)
{
    if (key.empty()) return false;
    std::lock_guard<std::mutex> lock(gStoreLock);
    std::string file = RegistryStorePath();
    std::optional<Store> store = Load(file);
    if (!store) return false;

    bool found = false;
    std::vector<Key> kept;
    for (Key& k : store->keys) {
        // The key itself and every key below it, never a sibling that merely shares a prefix.
        if (SameKey(k, root, key) || IsBelow(k, root, key)) {
            found = true;
            continue;
        }
        kept.push_back(std::move(k));
    }
    if (!found) return false;
    store->keys = std::move(kept);
    return Save(file, *store);
}

}  // namespace platform
