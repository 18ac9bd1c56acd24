#pragma once
// A data source: a folder, or one joined-file archive ("QVPAK", "VX2ARC10" or "PXCFILE" layout,
// base/ArchiveLayout.h),
// from which readers take members by case-insensitive name. A name without a '.' gets the source's
// default extension. Main thread, except the *Multi calls noted below.
//
// Member names never leave their source: a name with a ".." component, a leading '\' or '/', or a
// drive ("C:") fails Open, as does a name that makes install folder + source name + member name
// longer than 259 bytes (the limit the data was made for).
//
// An archive is checked whole by Initialize (header, directory and name table inside the file,
// names terminated where the layout wants it, every member inside the file); a malformed one fails
// with the reason in GetLastError() and is never read out of bounds afterwards. Lookup does not
// rely on the order of the stored directory (archives are sorted by the authoring system's locale
// compare, which is not ours): Initialize builds its own sorted index. When two members share a
// name the one first in the directory wins.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/ArchiveLayout.h"
#include "platform/FileSystem.h"

class CFileJoin {
public:
    enum class Mode { None, Folder, Archive };
    using Layout = ArchiveLayout;

    // The longest install folder + source name + member key the source accepts, in bytes.
    static constexpr size_t kMaxPath = 259;
    // The longest default extension, in bytes (".DAT" and the like).
    static constexpr size_t kMaxExt = 5;

    // A member of an archive, as the directory describes it.
    struct Member {
        std::string name;  // Shift-JIS bytes as stored
        uint64_t offset = 0;
        uint32_t size = 0;
    };

    CFileJoin();
    virtual ~CFileJoin();
    CFileJoin(const CFileJoin&) = delete;
    CFileJoin& operator=(const CFileJoin&) = delete;

    // folder: engine path ending in '\' (may be empty: the current directory); name: "DATA",
    // "PXF", ...; ext: ".DAT" or empty / nullptr for none. False when the source is missing or
    // malformed (GetLastError() says why); the source is then unusable until the next Initialize.
    bool Initialize(const char* folder, const char* name, const char* ext);

    // Makes a member current; reading starts at its first byte. False (nothing current) when the
    // member is missing or its name is refused.
    bool Open(const char* name);
    // Reads on from where the last Read of the current member stopped, never past its end.
    // Returns the bytes read: 0 when nothing is open, at the end, or on an error.
    uint32_t Read(void* buffer, uint32_t count);
    // Size of the current member, 0 when none.
    uint32_t GetSize() const;
    void Close();

    // Own-handle access for readers on other threads (the full-screen movie, the voice player).
    // OpenMulti runs on the main thread; the other *Multi calls may run on any thread.
    //
    // OpenMulti gives an id (0: not found or refused) that stands for the member until CloseMulti:
    // in archive mode the member's index + 1, in folder mode a number of our own (not the descriptor:
    // descriptor numbers are used again as soon as one is closed, so a stale id could reach
    // another reader's file). Every
    // id is given back with CloseMulti (for archive ids that does nothing), and ids outside what
    // OpenMulti gave are refused by every call.
    intptr_t OpenMulti(const char* name);
    // A new read handle of the caller's own, on the archive (read the member at
    // GetBeginOffsetMulti64 with File::ReadAt) or on the member file (offset 0). Each call opens a
    // new one; nullptr when it cannot be opened or the id is unknown.
    std::unique_ptr<platform::File> GetHandleMulti(intptr_t id) const;
    uint32_t GetSizeMulti(intptr_t id) const;
    uint64_t GetBeginOffsetMulti64(intptr_t id) const;
    void CloseMulti(intptr_t id);

    Mode GetMode() const { return mMode; }
    Layout GetLayout() const { return mLayout; }
    // Archive members in directory order (empty in folder mode).
    const std::vector<Member>& GetMembers() const { return mMembers; }
    // Why the last Initialize failed, for messages and the data tool.
    const std::string& GetLastError() const { return mLastError; }

    // Searches the archive's directory for a key (the full member name, extension included); the
    // member's index in directory order or -1 (always -1 in folder mode). Unless queryOnly, a found
    // member becomes current and the member-open flag is not changed.
    int FileSearch(const char* key, bool queryOnly);

    // The layout's name as in its magic ("QVPAK", ...), "" for None.
    static const char* LayoutName(Layout layout);

private:
    // Folder-mode member opened by OpenMulti.
    struct MultiFile {
        std::string nativePath;
        uint32_t size = 0;
    };

    bool MakeKey(const char* name, std::string& key) const;
    bool ReadArchiveHeader();
    bool Fail(std::string reason);
    void FreeAll();
    bool OpenMemberFile(const std::string& key, platform::File& file, std::string* nativePath) const;

    Mode mMode = Mode::None;
    Layout mLayout = Layout::None;
    std::string mPath;        // engine path; ends in '\' in folder mode
    std::string mNativePath;  // the archive's native path (archive mode)
    std::string mDefaultExt;  // at most kMaxExt bytes
    platform::File mHandle;   // the archive, or the open member file in folder mode
    std::vector<Member> mMembers;
    std::vector<int> mSorted;  // member indices sorted by CompareNoCase of their names, for lookup
    std::string mLastError;
    int mCurrent = -1;
    uint64_t mCurrentOffset = 0;
    uint32_t mCurrentSize = 0;
    uint32_t mCurrentRead = 0;  // bytes of the current member already read
    bool mMemberOpen = false;

    mutable std::mutex mMultiLock;  // guards mMultiFiles and mNextMultiId
    std::map<intptr_t, MultiFile> mMultiFiles;
    intptr_t mNextMultiId = 1;
};
