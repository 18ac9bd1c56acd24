#pragma once
// Loading an optional plug-in library by its full path (dlopen). Main thread.
#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // nativePath must be an absolute path; a bare or relative name (searched on the library path or
    // against the working directory) is refused. Every symbol is bound at once, so a library with an
    // unresolved reference fails here rather than later. Closes a library opened before. False
    // when refused or when the library cannot be loaded; nothing is reported.
    bool Open(const std::string& nativePath);
    // The address of an export, or nullptr when the library is not open or lacks it.
    void* Symbol(const char* name) const;
    void Close();
    bool IsOpen() const { return mHandle != nullptr; }

private:
    void* mHandle = nullptr;
};

}  // namespace platform
