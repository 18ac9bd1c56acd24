#pragma once
// The registry store: string values under keys such as "SOFTWARE\pelorus", kept in a plain-text
// file of ours, $XDG_CONFIG_HOME/pelorus/registry (XDG_CONFIG_HOME defaults to ~/.config). The game
// reads it and the installer writes it. Keys and value names compare case-insensitively (ASCII).
// Every change rewrites the file atomically. Any thread; a process-wide lock serialises calls.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Path of the store file (for messages and tests).
std::string RegistryStorePath();

// A value, or nullopt when the key or value is missing or the store cannot be read.
std::optional<std::string> RegistryGetString(RegistryRoot root, std::string_view key, std::string_view name);
// Creates the key when missing. Values may hold any bytes. False when the store cannot be read or
// written (a store that exists but cannot be read is never replaced).
bool RegistrySetString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value);
// False when the value is missing or the store cannot be written.
bool RegistryDeleteValue(RegistryRoot root, std::string_view key, std::string_view name);
// Deletes the key, its values and every key below it. False when the key is missing or the store
// cannot be written.
bool RegistryDeleteKey(RegistryRoot root, std::string_view key);

}  // namespace platform
