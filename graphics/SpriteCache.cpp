/*
 * Pictures are looked up by name in a fixed array kept in order of use: a hit or a new image is
 * rotated to slot 0, so the longest unused drift to the end, where Free starts evicting. Read and
 * AddImage hand out references, Free and FreeMade take them back. mTotal adds GetSize on entry and
 * subtracts it on removal, so an image's size must not change while it is held. Emptied entries
 * stay as gaps, so searches cover the whole array.
 */
#include "graphics/SpriteCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "graphics/DIBSprite.h"
#include "platform/Encoding.h"

namespace {

inline uint32_t KeyWord(const uint8_t* k)
{
    // Built byte by byte, so the result does not depend on the processor's byte order or on
    // alignment.
    return static_cast<uint32_t>(k[0]) | (static_cast<uint32_t>(k[1]) << 8) | (static_cast<uint32_t>(k[2]) << 16) |
           (static_cast<uint32_t>(k[3]) << 24);
}

// CmpDWORD8 without its trace line: a lookup compares up to 256 keys, which would fill the ring.
inline int CompareKeys(const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 8; ++i) {
        const uint32_t x = KeyWord(a + i * 4);
        const uint32_t y = KeyWord(b + i * 4);
        // The order is not alphabetical, because the later bytes of a word weigh more: "ab" gives
        // 0x6261 and "ba" 0x6162, so "ab" compares greater.
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

void CSpriteCache::SetMovieImageFactory(MovieImageFactory factory)
{
    AddExecLog("CSpriteCache::SetMovieImageFactory");
    mMovieFactory = std::move(factory);
}

CSpriteCache::CSpriteCache() = default;

CSpriteCache::~CSpriteCache()
{
    AddExecLog("CSpriteCache::~CSpriteCache");
    Release();
}

bool CSpriteCache::Initialize(CFileJoin* source)
{
    AddExecLog("CSpriteCache::Initialize");
    mSource = source;
    return true;
}

int CSpriteCache::CmpDWORD8(const uint8_t* a, const uint8_t* b)
{
    AddExecLog("CSpriteCache::CmpDWORD8");
    return CompareKeys(a, b);
}

void CSpriteCache::MakeKey(const char* name, uint8_t* key)
{
    // Zeroing first makes equal short names give equal keys. A name of 32 bytes or more fills the
    // key and leaves no terminator.
    std::memset(key, 0, 32);
    std::memcpy(key, name, strnlen(name, 32));
}

// The index holds only until the next MoveToFront, which shifts entries.
int CSpriteCache::FindEntry(const uint8_t* key, const char* name) const
{
    AddExecLog("CSpriteCache::FindEntry");
    for (int i = 0; i < kEntryCount; ++i) {
        const Entry& e = mEntries[i];
        if (e.image && CompareKeys(e.key, key) == 0 && e.name == name) return i;
    }
    return -1;
}

int CSpriteCache::FirstEmpty() const
{
    AddExecLog("CSpriteCache::FirstEmpty");
    for (int i = 0; i < kEntryCount; ++i)
        if (!mEntries[i].image) return i;
    return -1;
}

void CSpriteCache::MoveToFront(int i)
{
    AddExecLog("CSpriteCache::MoveToFront");
    // With i = 3 the order 0 1 2 3 becomes 3 0 1 2. An Entry pointer from GetDataID may then refer
    // to another image, while image pointers stay valid.
    std::rotate(mEntries, mEntries + i, mEntries + i + 1);
}

bool CSpriteCache::IsMovieName(const char* name)
{
    AddExecLog("CSpriteCache::IsMovieName");
    // The extension runs from the last dot of the file-name part. Shift-JIS trail bytes may be
    // 0x5C or 0x2F, so the scan steps over double-byte characters.
    const char* dot = nullptr;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        if (platform::IsSjisLeadByte(c)) {
            // A lead byte at the very end has no trail byte; stepping over it would skip the
            // terminator.
            if (p[1] == '\0') break;
            ++p;
        } else if (c == '\\' || c == '/') {
            // A dot in a directory name does not count, so "a.mpg/b" is no movie.
            dot = nullptr;
        } else if (c == '.') {
            dot = p;
        }
    }
    if (dot == nullptr) return false;
    static const char kMpg[] = ".mpg";
    for (int i = 0; i < 4; ++i) {
        const char c = dot[i];
        // Stops a short extension such as ".mp" from being read past its end.
        if (c == '\0') return false;
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kMpg[i]) return false;
    }
    return true;
}

CDIBImage* CSpriteCache::Read(const char* name)
{
    AddExecLog("CSpriteCache::Read");
    if (name == nullptr) return nullptr;
    uint8_t key[32];
    MakeKey(name, key);
    int i = FindEntry(key, name);
    if (i < 0) {
        // The slot is sought before loading, so a full cache costs no file read. Nothing is
        // evicted here, even if unreferenced images are held.
        i = FirstEmpty();
        if (i < 0) return nullptr;
        std::unique_ptr<CDIBImage> image;
        if (IsMovieName(name)) {
            if (mMovieFactory) image = mMovieFactory(name);
        } else {
            std::unique_ptr<CDIBSprite> sprite(new (std::nothrow) CDIBSprite);
            if (sprite && sprite->Read(mSource, name)) image = std::move(sprite);
        }
        // A failed load changes neither entry nor total, and the next Read of the name tries
        // again.
        if (!image) return nullptr;
        Entry& e = mEntries[i];
        // The size is taken before the move, which leaves image null.
        mTotal += image->GetSize();
        e.image = std::move(image);
        std::memcpy(e.key, key, sizeof key);
        e.name = name;
        e.count = 0;
    }
    mEntries[i].count += 1;
    MoveToFront(i);
    // After the rotation i no longer names this entry; slot 0 does.
    return mEntries[0].image.get();
}

void CSpriteCache::Free(CDIBImage* image)
{
    AddExecLog("CSpriteCache::Free");
    if (image != nullptr) {
        for (Entry& e : mEntries) {
            if (e.image.get() == image) {
                e.count -= 1;
                break;
            }
        }
    }
    // A null image also gets here, so Free(nullptr) is a plain eviction pass.
    if (mTotal <= kBudget) return;
    for (int i = kEntryCount - 1; i >= 0; --i) {
        Entry& e = mEntries[i];
        // Referenced images are passed over, so the total can stay above the budget after the
        // whole loop.
        if (!e.image || e.count != 0) continue;
        mTotal -= e.image->GetSize();
        e = Entry{};
        if (mTotal < kBudget) break;
    }
}

void CSpriteCache::FreeMade(CDIBImage* image)
{
    AddExecLog("CSpriteCache::FreeMade");
    if (image == nullptr) return;
    for (Entry& e : mEntries) {
        if (e.image.get() != image) continue;
        // Unlike Free, this ignores the budget; the image pointer is dead once the last reference
        // goes.
        if (--e.count <= 0) {
            mTotal -= e.image->GetSize();
            e = Entry{};
        }
        return;
    }
}

bool CSpriteCache::AddImage(CDIBSprite* sprite)
{
    AddExecLog("CSpriteCache::AddImage");
    if (sprite == nullptr) return false;
    const char* name = sprite->GetName();
    uint8_t key[32];
    MakeKey(name, key);
    if (FindEntry(key, name) >= 0) return false;
    const int i = FirstEmpty();
    if (i < 0) return false;
    Entry& e = mEntries[i];
    // Ownership passes only here, after the last check that can fail.
    e.image.reset(sprite);
    std::memcpy(e.key, key, sizeof key);
    e.name = name;
    e.count = 1;
    mTotal += sprite->GetSize();
    MoveToFront(i);
    return true;
}

const CSpriteCache::Entry* CSpriteCache::GetDataID(const CDIBImage* image) const
{
    AddExecLog("CSpriteCache::GetDataID");
    // Empty entries hold a null image, so without this test null would match the first of them.
    if (image == nullptr) return nullptr;
    for (const Entry& e : mEntries)
        if (e.image.get() == image) return &e;
    return nullptr;
}

void CSpriteCache::Release()
{
    AddExecLog("CSpriteCache::Release");
    // Image pointers still held by callers dangle after this. The source and the movie factory
    // stay set, so Read can fill the cache again.
    for (Entry& e : mEntries) e = Entry{};
    mTotal = 0;
}
