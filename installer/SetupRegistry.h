#pragma once
// CSetupRegistry: the installation's record in the registry store the game reads
// (platform/Registry.h), under the current user's key "SOFTWARE\" + AppKeyName:
//
//   InstPath      the install folder as chosen, ending in '\' (the game reads it when AppKeyName is
//                 its engine key "pelorus")
//   NumDir        the number of folders the installation created, in decimal (the store keeps text)
//   MakeDir000... each created folder without its trailing '\', in order of creation, outermost first
//
// No state of its own beyond the key name: every operation opens the store anew. String values
// come back as the game reads them, at most 255 bytes, empty when the key or value is missing.
#include <cstdint>
#include <string>
#include <vector>

class CSetupRegistry {
public:
    explicit CSetupRegistry(const std::string& appKeyName);

    // InstPath; true when not empty.
    bool GetInstPath(std::string& out) const;
    bool IsInstalled() const;
    // Installed, and runningFolder (the running program's folder, ending in '\') has the length of
    // InstPath and equals it, ASCII letters compared without case.
    bool IsRunningFromInstallFolder(const std::string& runningFolder) const;
    // The folder programs are installed under: $XDG_DATA_HOME (normally ~/.local/share) with a
    // trailing '\'; false (and out empty) when it cannot be named as an engine path.
    static bool GetProgramFilesDir(std::string& out);
    bool WriteInstInfo(const std::string& installFolder, const std::vector<std::string>& createdFolders) const;
    // NumDir, 0 when missing or not a number, never more than the list of created folders can hold.
    int32_t GetNumDir() const;
    bool GetMakeDir(int32_t index, std::string& out) const;
    void DeleteInstInfo() const;

    // The comparison of IsRunningFromInstallFolder.
    static bool SameFolder(const std::string& a, const std::string& b);

private:
    std::string Key() const;

    std::string mAppKeyName;
};
