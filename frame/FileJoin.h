#pragma once
// A data source: a folder, or one joined-file archive ("QVPAK", "VX2ARC10" or "PXCFILE" layout),
// from which readers take members by case-insensitive name. Main thread, except the *Multi calls,
// whose handles belong to their callers and may be used on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

class CFileJoin {
public:
    enum class Mode { None, Folder, Archive };
    enum class Layout { None, QVPAK, VX2ARC10, PXCFILE };

    // A member of an archive, as the directory describes it.
    struct Member {
        std::string name;  // Shift-JIS bytes as stored
        uint64_t offset = 0;
        uint32_t size = 0;
    };

    CFileJoin();
    virtual ~CFileJoin();

    // folder: engine path ending in '\'; name: "DATA", "PXF", ...; ext: ".DAT" or empty.
    bool Initialize(const char* folder, const char* name, const char* ext);

    // Makes a member current and positions the source at its first byte.
    bool Open(const char* name);
    // Reads from the current position, never past the end of the current member.
    uint32_t Read(void* buffer, uint32_t count);
    uint32_t GetSize() const;
    void Close();

    // Own-handle access for readers on other threads. Ids are 0 when not found.
    intptr_t OpenMulti(const char* name);
    // A new read handle (archive mode), or the file behind the id (folder mode, ownership passes
    // to the caller). nullptr when it cannot be had. The id is not valid after this call in folder mode.
    std::unique_ptr<platform::File> GetHandleMulti(intptr_t id);
    uint32_t GetSizeMulti(intptr_t id) const;
    uint64_t GetBeginOffsetMulti64(intptr_t id) const;
    // Frees what OpenMulti made (folder mode: the open file) when GetHandleMulti was not called.
    void CloseMulti(intptr_t id);

    Mode GetMode() const { return mMode; }
    Layout GetLayout() const { return mLayout; }
    // Archive members in directory order (empty in folder mode).
    const std::vector<Member>& GetMembers() const { return mMembers; }
    // Why the last Initialize failed, for messages and the data tool.
    const std::string& GetLastError() const { return mLastError; }

    // Searches the directory; the index or -1. Unless queryOnly, a found member becomes current.
    int FileSearch(const char* name, bool queryOnly);

private:
    bool MakeKey(const char* name, std::string& key) const;
    bool ReadArchiveHeader();
    void FreeAll();

    Mode mMode = Mode::None;
    Layout mLayout = Layout::None;
    std::string mPath;        // engine path; ends in '\' in folder mode
    std::string mDefaultExt;  // at most 5 characters
    platform::File mHandle;   // the archive, or the open member file in folder mode
    std::vector<Member> mMembers;
    std::vector<int> mSorted;  // member indices sorted by our comparator, for lookup
    std::string mLastError;
    int mCurrent = -1;
    uint64_t mCurrentOffset = 0;
    uint32_t mCurrentRead = 0;  // bytes of the current member already read
    bool mMemberOpen = false;
    std::vector<std::unique_ptr<platform::File>> mMultiFiles;  // folder-mode OpenMulti files by id
};
