#pragma once
// Test support for the movie images, the full-screen player and the movie screen: the fixtures
// made by ffmpeg (tests/data/make_movies.sh says what each holds), their known colours, and a
// DATA source over chosen members, as a folder or as an archive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/FileJoin.h"
#include "support/ArchiveFixture.h"

class CDIBImage;

namespace movie_fixture {

// The flat fixtures' colours (RGB), five frames each at 25 frames a second: frame n of such a
// movie has colour n / 5, movie millisecond t is frame t / 40.
constexpr uint32_t kColours[5] = {0xC03020, 0x20A040, 0x3050D0, 0xE0E040, 0x808080};
// ffmpeg's own decode of the flat fixtures is within 2 of those in every channel (YUV rounding).
constexpr int kTolerance = 3;

std::string MoviePath(const std::string& name);
// The fixture's bytes; fails the test when it cannot be read.
std::string MovieBytes(const std::string& name);
// ffmpeg's decode or scaling of a fixture (a *.bgra file) as pixels.
std::vector<uint32_t> Reference(const std::string& name);

// The largest difference from rgb over every channel of every pixel; 256 when a pixel is not opaque.
int Deviation(const uint32_t* pixels, size_t count, uint32_t rgb);
// Which of kColours the whole image shows (within kTolerance), or -1.
int ColourIndex(const CDIBImage& image);

// A DATA source over members (Shift-JIS name, bytes) in a temporary install folder: a folder of
// files, or a "DATA" archive of the QVPAK layout holding them in the order given.
class DataSource : public IDataSources {
public:
    enum class Kind { Folder, Archive };
    DataSource(Kind kind, const archive_fixture::MemberList& members);
    CFileJoin* GetFileJoin(DataSourceId id) const override;
    CFileJoin& Data() { return *mData; }
    // The install folder, native and as an engine path ending in '\'.
    const std::string& Native() const { return mDir.native(); }
    std::string Engine() const { return mDir.engine(); }

private:
    archive_fixture::TempDir mDir;
    std::unique_ptr<CFileJoin> mData;
};

// Keeps every error box's text.
class RecordingErrors : public IErrorReport {
public:
    void ShowError(const char* text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// The read-error box's text for object and file, as the game shows it (Shift-JIS).
std::string ReadErrorText(const std::string& object, const std::string& file);

// Open file descriptors of this process, to show that a failure closes what it opened.
int OpenDescriptors();

}  // namespace movie_fixture
