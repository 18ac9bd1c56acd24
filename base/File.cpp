/*
 * Wraps one platform file and turns partial transfers into plain failure, so callers compare a
 * single count.
 */
#include "base/File.h"

#include "base/ExecLog.h"

CFile::~CFile()
{
    AddExecLog("CFile::~CFile");
    mFile.Close();
}

bool CFile::Open(const char* name, platform::Access access, platform::Disposition disposition)
{
    AddExecLog("CFile::Open");
    // Closing comes before the null check, so a failed Open never leaves the earlier file open.
    mFile.Close();
    if (!name) return false;
    return mFile.Open(name, access, disposition);
}

void CFile::Close()
{
    AddExecLog("CFile::Close");
    mFile.Close();
}

uint32_t CFile::Read(void* buffer, uint32_t n)
{
    AddExecLog("CFile::Read");
    if (!buffer && n > 0) return 0;
    // A short read counts as failure: 60 of 100 bytes gives 0. A request for 0 bytes also returns
    // 0.
    return mFile.Read(buffer, n) == static_cast<int64_t>(n) ? n : 0;
}

uint32_t CFile::Write(const void* buffer, uint32_t n)
{
    AddExecLog("CFile::Write");
    if (!buffer && n > 0) return 0;
    return mFile.Write(buffer, n) == static_cast<int64_t>(n) ? n : 0;
}

int64_t CFile::Seek(int64_t distance, platform::SeekFrom from)
{
    AddExecLog("CFile::Seek");
    return mFile.Seek(distance, from);
}

int64_t CFile::Size()
{
    AddExecLog("CFile::Size");
    return mFile.Size();
}
