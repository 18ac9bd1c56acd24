#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

DynamicLibrary::~DynamicLibrary() { Close(); }

bool DynamicLibrary::Open(const std::string& nativePath)
{
    Close();
    // dlopen searches LD_LIBRARY_PATH and the system folders for a name without a slash and resolves
    // a relative one against the working directory; only an absolute path names one file.
    if (nativePath.empty() || nativePath[0] != '/' || nativePath.find('\0') != std::string::npos) return false;
    mHandle = dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    return mHandle != nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (!mHandle || !name) return nullptr;
    return dlsym(mHandle, name);
}

void DynamicLibrary::Close()
{
    if (mHandle) dlclose(mHandle);
    mHandle = nullptr;
}

}  // namespace platform
