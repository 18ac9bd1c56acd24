#pragma once
// Plain file wrapper used by the save files and the installer: one file handle, closed on
// destruction. Names are engine paths (Shift-JIS, '\' separators, resolved case-insensitively);
// the file is shared for reading with others, as the save files were.
#include <cstdint>

#include "platform/FileSystem.h"

class CFile {
public:
    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Closes any open file first. True when the file could be opened (a folder cannot).
    virtual bool Open(const char* name, platform::Access access, platform::Disposition disposition);
    virtual void Close();
    // n when all n bytes were transferred, else 0 (the file position is then unspecified).
    virtual uint32_t Read(void* buffer, uint32_t n);
    virtual uint32_t Write(const void* buffer, uint32_t n);
    // The new position, or -1 (nothing open, or a position before the start).
    virtual int64_t Seek(int64_t distance, platform::SeekFrom from);
    // The file's size, or -1 when nothing is open.
    virtual int64_t Size();

    bool IsOpen() const { return mFile.IsOpen(); }

private:
    platform::File mFile;
};
