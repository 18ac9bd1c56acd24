/*
 * Reads named members from one source, which is either a folder of loose files or a single
 * archive; Initialize finds out which and must succeed before anything opens. Open, Read and Close
 * work on one current member, while the Multi calls hand out ids through which several members can
 * be used at once. Both ways build the member name with MakeKey. The lock guards only the
 * folder-mode id table: mode and directory are read without it, so Initialize and FreeAll must not
 * run alongside Multi calls.
 */
#include "base/FileJoin.h"

#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "base/NameStaysInSource.h"
#include "platform/Encoding.h"

namespace {

// Worked out while compiling, so the header buffer on the stack fits every layout in the table;
// the largest is now 84 bytes.
constexpr size_t MaxHeaderSize()
{
    size_t most = 0;
    for (const ArchiveLayoutInfo& l : kArchiveLayouts) most = std::max(most, l.headerSize);
    return most;
}
constexpr size_t kMaxHeaderSize = MaxHeaderSize();

std::string Quote(std::string_view sjis) { return "\"" + platform::SjisToUtf8Lossy(sjis) + "\""; }

}  // namespace

CFileJoin::CFileJoin() = default;

CFileJoin::~CFileJoin()
{
    AddExecLog("CFileJoin::~CFileJoin");
    FreeAll();
}

const char* CFileJoin::LayoutName(Layout layout)
{
    const ArchiveLayoutInfo* info = FindArchiveLayout(layout);
    // A string_view promises no terminator. This works as a C string because the names in the
    // table are string literals.
    return info ? info->name.data() : "";
}

// Leaves mLastError alone, which Fail relies on, and does not restart mNextMultiId, so a folder id
// from an earlier source is not given out again for a later one.
void CFileJoin::FreeAll()
{
    mHandle.Close();
    mMembers.clear();
    mSorted.clear();
    mMode = Mode::None;
    mLayout = Layout::None;
    mPath.clear();
    mNativePath.clear();
    mCurrent = -1;
    mCurrentOffset = 0;
    mCurrentSize = 0;
    mCurrentRead = 0;
    mMemberOpen = false;
    std::lock_guard<std::mutex> lock(mMultiLock);
    mMultiFiles.clear();
}

// Drops whatever was half set up, then records the reason. It returns false so that callers can
// leave with it in one statement.
bool CFileJoin::Fail(std::string reason)
{
    FreeAll();
    mLastError = std::move(reason);
    return false;
}

bool CFileJoin::Initialize(const char* folder, const char* name, const char* ext)
{
    AddExecLog("CFileJoin::Initialize");
    FreeAll();
    mLastError.clear();
    if (!folder) folder = "";
    if (!name || !*name) return Fail("no source name given");
    if (!ext) ext = "";
    if (strlen(ext) > kMaxExt) return Fail("default extension longer than 5 bytes");
    mDefaultExt = ext;
    // Nothing is put between the two parts, so folder must bring its own trailing separator.
    mPath = std::string(folder) + name;
    // The folder form needs one byte more for its separator.
    if (mPath.size() + 1 > kMaxPath) return Fail("path longer than 259 bytes");

    switch (platform::StatPath(mPath)) {
    case platform::EntryKind::None:
        return Fail("not found");
    case platform::EntryKind::Directory:
        mMode = Mode::Folder;
        mPath += '\\';
        mCurrentOffset = 0;
        break;
    case platform::EntryKind::File:
        if (!ReadArchiveHeader()) return false;
        break;
    }
    mMemberOpen = false;
    return true;
}

// Checks the whole directory using local variables and sets the members and mode only at the end.
// Each failure goes through Fail, which also closes the archive handle.
bool CFileJoin::ReadArchiveHeader()
{
    AddExecLog("CFileJoin::ReadArchiveHeader");
    std::optional<std::string> native = platform::NativePath(mPath);
    if (!native) return Fail("path is not valid Shift-JIS");
    if (!mHandle.OpenNative(*native, platform::Access::Read, platform::Disposition::OpenExisting))
        return Fail("cannot be opened");
    const int64_t fileSize = mHandle.Size();
    if (fileSize < 0) return Fail("cannot be read");
    const uint64_t size = static_cast<uint64_t>(fileSize);

    uint8_t header[kMaxHeaderSize] = {};
    // The header size depends on the layout, so 8 bytes are read first to recognise it; the full
    // header is then read again from the start.
    if (size < 8 || mHandle.ReadAt(header, 8, 0) != 8) return Fail("too short to be an archive");
    const ArchiveLayoutInfo* info = nullptr;
    for (const ArchiveLayoutInfo& l : kArchiveLayouts) {
        if (memcmp(header, l.magic.data(), l.magicMatch) == 0) info = &l;
    }
    if (!info) return Fail("not an archive (unknown magic) and not a folder");
    const Layout layout = info->layout;
    const std::string kind = std::string(info->name) + " archive: ";

    const size_t headerSize = info->headerSize;
    if (size < headerSize || mHandle.ReadAt(header, headerSize, 0) != static_cast<int64_t>(headerSize))
        return Fail(kind + "header truncated");

    CLittleEndianReader fields(header, headerSize);
    fields.Seek(info->countOffset);
    const uint32_t count = fields.U32();
    uint32_t tableSize = 0;
    if (info->tableSizeOffset != 0) {
        fields.Seek(info->tableSizeOffset);
        tableSize = fields.U32();
    }
    const size_t entrySize = info->entrySize;
    if (count < 1) return Fail(kind + "member count is 0");

    // Bound the directory by the file before allocating anything for it: a huge count in a small
    // file is a damaged header, not a reason to ask for gigabytes.
    const uint64_t dirBytes = static_cast<uint64_t>(count) * entrySize;
    // The product is 64-bit and size is at least headerSize here, so neither side wraps. In a
    // QVPAK file of 1000 bytes 916 remain after the header: 57 entries (912 bytes) pass, 58 (928)
    // do not.
    if (dirBytes > size - headerSize)
        return Fail(kind + "directory of " + std::to_string(count) + " members runs past the end of the file");
    const bool named = info->nameField == 0;  // names in the name table
    if (named) {
        if (tableSize > size - headerSize - dirBytes) return Fail(kind + "name table runs past the end of the file");
        if (tableSize == 0) return Fail(kind + "name table is empty");
    }

    std::vector<uint8_t> dir(static_cast<size_t>(dirBytes));
    if (mHandle.ReadAt(dir.data(), dir.size(), headerSize) != static_cast<int64_t>(dir.size()))
        return Fail(kind + "directory cannot be read");
    std::vector<uint8_t> table(tableSize);
    if (tableSize > 0 &&
        mHandle.ReadAt(table.data(), table.size(), headerSize + dirBytes) != static_cast<int64_t>(table.size()))
        return Fail(kind + "name table cannot be read");
    // back() needs a non-empty table, which the size check above has ensured for named layouts.
    if (named && table.back() != 0) return Fail(kind + "name table does not end in a terminator");

    std::vector<Member> members(count);
    for (uint32_t i = 0; i < count; ++i) {
        CLittleEndianReader entry(dir.data() + static_cast<size_t>(i) * entrySize, entrySize);
        Member& m = members[i];
        const std::string which = kind + "member " + std::to_string(i) + ": ";
        if (named) {
            const uint32_t nameOffset = entry.U32();
            if (nameOffset >= tableSize) return Fail(which + "name offset outside the name table");
            // The table ends in a terminator, so strlen stays inside it.
            m.name = reinterpret_cast<const char*>(table.data() + nameOffset);
        } else {
            const char* field = reinterpret_cast<const char*>(entry.Take(info->nameField));
            const size_t len = strnlen(field, info->nameField);
            // With no zero found, len equals the field size. Twelve name bytes are thus a valid
            // VX2ARC10 name, while twenty in a PXCFILE entry are refused.
            if (len == info->nameField && !info->nameFillsField) {
                return Fail(which + "name has no terminator in its " + std::to_string(info->nameField) + " bytes");
            }
            m.name.assign(field, len);
        }
        entry.Seek(info->sizeAt);
        m.size = entry.U32();
        entry.Seek(info->offsetAt);
        m.offset = info->wideOffset ? entry.U64() : entry.U32();
        // Compared by subtraction because offset plus size could wrap with a 64-bit offset. In a
        // file of 1000 bytes, offset 900 with size 100 passes and size 101 fails; an empty member
        // may sit at offset 1000.
        if (m.offset > size || m.size > size - m.offset)
            return Fail(which + Quote(m.name) + " lies past the end of the file");
    }

    mMembers = std::move(members);
    // Only the indices are sorted. mMembers stays in directory order, and the ids of OpenMulti are
    // built on that order.
    mSorted.resize(mMembers.size());
    for (size_t i = 0; i < mSorted.size(); ++i) mSorted[i] = static_cast<int>(i);
    // Stable, so that among equal names the first in directory order comes first.
    std::stable_sort(mSorted.begin(), mSorted.end(),
                     [this](int a, int b) { return platform::CompareNoCase(mMembers[a].name, mMembers[b].name) < 0; });
    mMode = Mode::Archive;
    mLayout = layout;
    // Kept so that GetHandleMulti can open the archive again for each caller.
    mNativePath = *native;
    mCurrent = -1;
    mCurrentOffset = 0;
    return true;
}

bool CFileJoin::MakeKey(const char* name, std::string& key) const
{
    AddExecLog("CFileJoin::MakeKey");
    if (!name) return false;
    key = name;
    // With the extension ".OGG", "A01" becomes "A01.OGG" and "A01.WAV" stays as it is. A dot
    // anywhere counts, even in a folder part of the name.
    if (key.find('.') == std::string::npos) key += mDefaultExt;
    // The empty key names no member.
    if (key.empty() || !NameStaysInSource(key)) return false;
    // The same limit in both modes, so that data behaves alike packed or in a folder: in folder
    // mode mPath already ends in its separator, in archive mode count one for it.
    size_t prefix = mPath.size() + (mMode == Mode::Folder ? 0 : 1);
    // A source path of 20 bytes counts as 21 in either mode.
    return prefix + key.size() <= kMaxPath;
}

// Binary search over mSorted, which needs the same comparison that sorted it. lower_bound stops at
// the first equal name, so of duplicates the one earliest in the directory wins. With queryOnly
// the current member stays untouched, so a lookup by OpenMulti does not disturb a Read in
// progress.
int CFileJoin::FileSearch(const char* key, bool queryOnly)
{
    AddExecLog("CFileJoin::FileSearch");
    if (mMode != Mode::Archive || !key) return -1;
    std::string_view k = key;
    auto it = std::lower_bound(mSorted.begin(), mSorted.end(), k, [this](int index, std::string_view value) {
        return platform::CompareNoCase(mMembers[index].name, value) < 0;
    });
    if (it == mSorted.end() || platform::CompareNoCase(mMembers[*it].name, k) != 0) return -1;
    int index = *it;
    if (!queryOnly) {
        mCurrent = index;
        mCurrentOffset = mMembers[index].offset;
        mCurrentSize = mMembers[index].size;
        mCurrentRead = 0;
    }
    return index;
}

bool CFileJoin::OpenMemberFile(const std::string& key, platform::File& file, std::string* nativePath) const
{
    AddExecLog("CFileJoin::OpenMemberFile");
    std::optional<std::string> native = platform::NativePath(mPath + key);
    if (!native) return false;
    if (!file.OpenNative(*native, platform::Access::Read, platform::Disposition::OpenExisting)) return false;
    // Set only on success, so a caller's string is unchanged after a failure.
    if (nativePath) *nativePath = std::move(*native);
    return true;
}

bool CFileJoin::Open(const char* name)
{
    AddExecLog("CFileJoin::Open");
    // Closing first means that a failed Open leaves no member open, and Read and GetSize then
    // return 0.
    Close();
    if (mMode == Mode::None) return false;
    std::string key;
    if (!MakeKey(name, key)) return false;
    if (mMode == Mode::Folder) {
        // In folder mode mHandle is the member's own file; in archive mode it is the archive,
        // opened by Initialize and shared by all members.
        if (!OpenMemberFile(key, mHandle, nullptr)) return false;
    } else if (FileSearch(key.c_str(), false) < 0) {
        return false;
    }
    mCurrentRead = 0;
    mMemberOpen = true;
    return true;
}

uint32_t CFileJoin::Read(void* buffer, uint32_t count)
{
    AddExecLog("CFileJoin::Read");
    if (!mMemberOpen || !buffer || count == 0) return 0;
    if (mMode == Mode::Folder) {
        int64_t n = mHandle.Read(buffer, count);
        return n < 0 ? 0 : static_cast<uint32_t>(n);
    }
    // mCurrentRead never passes mCurrentSize, so this cannot wrap. With 90 of 100 bytes read, a
    // request for 20 is cut to 10, which keeps the read out of the next member.
    uint32_t left = mCurrentSize - mCurrentRead;
    if (count > left) count = left;
    if (count == 0) return 0;
    int64_t n = mHandle.ReadAt(buffer, count, mCurrentOffset + mCurrentRead);
    if (n <= 0) return 0;
    // Advances by what actually arrived, so after a short read the next call goes on at the right
    // byte.
    mCurrentRead += static_cast<uint32_t>(n);
    return static_cast<uint32_t>(n);
}

uint32_t CFileJoin::GetSize() const
{
    AddExecLog("CFileJoin::GetSize");
    if (!mMemberOpen) return 0;
    if (mMode == Mode::Folder) {
        int64_t size = mHandle.Size();
        if (size < 0) return 0;
        // A file too large for the 32-bit result reports 4294967295 instead of a wrapped size.
        return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    }
    return mCurrentSize;
}

void CFileJoin::Close()
{
    AddExecLog("CFileJoin::Close");
    // The archive handle stays open, since the next Open reads through it without opening the file
    // again.
    if (mMode == Mode::Folder) mHandle.Close();
    mCurrent = -1;
    mCurrentSize = 0;
    mCurrentRead = 0;
    mMemberOpen = false;
}

intptr_t CFileJoin::OpenMulti(const char* name)
{
    AddExecLog("CFileJoin::OpenMulti");
    std::string key;
    if (mMode == Mode::None || !MakeKey(name, key)) return 0;
    // Archive ids are the directory index plus one: member 0 gives 1, and the -1 of a failed
    // search becomes 0, the failure value.
    if (mMode == Mode::Archive) return FileSearch(key.c_str(), true) + 1;

    platform::File file;
    MultiFile record;
    // Opening the file proves that it exists and gives its size. The record keeps only path and
    // size; GetHandleMulti opens the path anew.
    if (!OpenMemberFile(key, file, &record.nativePath)) return 0;
    int64_t size = file.Size();
    if (size < 0) return 0;
    record.size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    // Taken after the file work, so that no other thread waits on the disk. It also covers the id
    // counter, which keeps ids unique across threads.
    std::lock_guard<std::mutex> lock(mMultiLock);
    intptr_t id = mNextMultiId++;
    mMultiFiles.emplace(id, std::move(record));
    return id;
}

// Gives the caller a handle of its own, with its own position. For an archive it covers the whole
// file, so the caller must start at GetBeginOffsetMulti64 and stop after GetSizeMulti bytes; in
// folder mode the handle is the member itself.
std::unique_ptr<platform::File> CFileJoin::GetHandleMulti(intptr_t id) const
{
    AddExecLog("CFileJoin::GetHandleMulti");
    std::string native;
    if (mMode == Mode::Archive) {
        if (id < 1 || static_cast<size_t>(id) > mMembers.size()) return nullptr;
        native = mNativePath;
    } else if (mMode == Mode::Folder) {
        std::lock_guard<std::mutex> lock(mMultiLock);
        auto it = mMultiFiles.find(id);
        if (it == mMultiFiles.end()) return nullptr;
        // Copied out so that the lock is released before the file is opened.
        native = it->second.nativePath;
    } else {
        return nullptr;
    }
    auto file = std::make_unique<platform::File>();
    if (!file->OpenNative(native, platform::Access::Read, platform::Disposition::OpenExisting)) return nullptr;
    return file;
}

uint32_t CFileJoin::GetSizeMulti(intptr_t id) const
{
    AddExecLog("CFileJoin::GetSizeMulti");
    if (mMode == Mode::Archive) {
        // Ids start at 1, so the member count itself is the last valid one.
        if (id < 1 || static_cast<size_t>(id) > mMembers.size()) return 0;
        return mMembers[static_cast<size_t>(id) - 1].size;
    }
    if (mMode == Mode::Folder) {
        std::lock_guard<std::mutex> lock(mMultiLock);
        auto it = mMultiFiles.find(id);
        return it == mMultiFiles.end() ? 0 : it->second.size;
    }
    return 0;
}

uint64_t CFileJoin::GetBeginOffsetMulti64(intptr_t id) const
{
    AddExecLog("CFileJoin::GetBeginOffsetMulti64");
    // Zero is both the answer for an unknown id and the true start of a folder member, so it does
    // not tell whether the id is valid.
    if (mMode != Mode::Archive || id < 1 || static_cast<size_t>(id) > mMembers.size()) return 0;
    return mMembers[static_cast<size_t>(id) - 1].offset;
}

void CFileJoin::CloseMulti(intptr_t id)
{
    AddExecLog("CFileJoin::CloseMulti");
    // Archive ids are plain indices with nothing to release. In folder mode only the record goes:
    // handles already given out belong to their callers, and an unknown id is ignored.
    if (mMode != Mode::Folder) return;
    std::lock_guard<std::mutex> lock(mMultiLock);
    mMultiFiles.erase(id);
}
