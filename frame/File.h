#pragma once
// Plain file wrapper used by the save files.
#include <cstdint>

#include "platform/FileSystem.h"

class CFile {
public:
    CFile() = default;
    virtual ~CFile();

    virtual bool Open(const char* name, platform::Access access, platform::Disposition disposition);
    virtual void Close();
    // n when all n bytes were transferred, else 0.
    virtual uint32_t Read(void* buffer, uint32_t n);
    virtual uint32_t Write(const void* buffer, uint32_t n);
    virtual int64_t Seek(int64_t distance, platform::SeekFrom from);
    virtual int64_t Size();

private:
    platform::File mFile;
};
