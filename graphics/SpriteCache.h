#pragma once
// The one owner of the game's pictures. Screens, controls, layers, transitions ask it for an image
// by name and give it back when done; it reads each name once from the PXF data source, hands the
// same image to every asker, counts references, and deletes unreferenced images, least recently
// used first, while what it holds takes more than 20 MiB. A name whose extension begins with
// ".mpg" gets a movie image from the movie-image factory instead of a sprite. Main thread only.
//
// Names are keys by their exact bytes: bg01 and BG01 are two entries (and two loads of the same
// member, the data sources being case-blind). Names of any length are keyed whole, so two names
// that share their first 32 bytes are two entries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDIBImage;
class CDIBSprite;
class CFileJoin;

class CSpriteCache {
public:
    static constexpr int kEntryCount = 256;
    // Free evicts while the images held take more than this many bytes.
    static constexpr int64_t kBudget = 20971520;

    // One entry. The first 32 bytes of the name, zero-padded, are compared first as eight words;
    // the whole name decides.
    struct Entry {
        uint8_t key[32] = {};
        std::string name;
        std::unique_ptr<CDIBImage> image;  // null: the entry is empty
        int32_t count = 0;                 // references handed out and not yet given back

        // The name the image is held under (the scenario's image commands read it).
        const char* GetName() const { return name.c_str(); }
    };

    // Makes and reads the movie image of a name (a CDIBMovie, which takes the movie from the DATA
    // source); null when that fails. Until the game registers one, movie names fail to load. The
    // image is a CMovieImage (MovieImage.h): the layers advance only those, and show any other
    // image as a still picture.
    using MovieImageFactory = std::function<std::unique_ptr<CDIBImage>(const char* name)>;
    void SetMovieImageFactory(MovieImageFactory factory);

    CSpriteCache();
    virtual ~CSpriteCache();
    CSpriteCache(const CSpriteCache&) = delete;
    CSpriteCache& operator=(const CSpriteCache&) = delete;

    // Remembers the PXF data source (not owned); true.
    bool Initialize(CFileJoin* source);

    // The image for name, read on a miss, with one reference more; nullptr when the cache is full
    // (256 images held) or the read fails (the trace ring says why).
    CDIBImage* Read(const char* name);
    // Gives back one reference (an image the cache does not hold changes no count); then, with
    // more than kBudget bytes held, evicts images without references from the least recently used
    // on until less than kBudget bytes are held.
    void Free(CDIBImage* image);
    // Gives back one reference to an image made in memory (AddImage) and, once nobody holds it,
    // deletes it and empties its entry at once, so that rebuilt pictures such as captions do not
    // pile up until eviction.
    void FreeMade(CDIBImage* image);
    // Registers an image made in memory under its name field (normally its unique name). False,
    // with the sprite left to the caller, when that name is cached already or no entry is free; on
    // success the cache owns it and the caller holds one reference.
    bool AddImage(CDIBSprite* sprite);
    // The first entry that holds this image, nullptr when none does.
    const Entry* GetDataID(const CDIBImage* image) const;
    // Deletes every image whatever its count and empties every entry.
    void Release();

    // Whether name gets a movie image: the extension of its file-name part (from the last dot)
    // begins with ".mpg", in any case. Save records that hold movie fields only for movie names
    // ask the same question.
    static bool IsMovieName(const char* name);

    // Compares two 32-byte keys as eight little-endian unsigned 32-bit words in order: -1, 0, +1.
    static int CmpDWORD8(const uint8_t* a, const uint8_t* b);

    // For tests and diagnostics: the sum of the byte sizes of the images held, and entry i in
    // most-recently-used order (0 is the most recent).
    int64_t GetTotal() const { return m_total; }
    const Entry& GetEntry(int i) const { return m_entries[i]; }

private:
    static void MakeKey(const char* name, uint8_t* key);
    int FindEntry(const uint8_t* key, const char* name) const;
    int FirstEmpty() const;
    // Moves entry i to the front; the entries before it each move back by one.
    void MoveToFront(int i);

    CFileJoin* m_source = nullptr;
    MovieImageFactory m_movieFactory;
    Entry m_entries[kEntryCount];
    // 64 bits: referenced pictures are not bounded by the budget, and many large ones would
    // overflow a 32-bit sum.
    int64_t m_total = 0;
};
