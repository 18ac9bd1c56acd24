/*
 * Loads movie fixtures and judges decoded pictures by colour, and serves chosen members as a DATA
 * source. Reference reads through MovieBytes, which reads the path that MoviePath builds.
 * ColourIndex asks Deviation about each known colour in turn. DataSource writes its members to
 * disk first and then opens them.
 */
#include "support/MovieFixture.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/DIBImage.h"

namespace movie_fixture {

std::string MoviePath(const std::string& name) { return std::string(PELORUS_MOVIE_DIR) + "/" + name; }

std::string MovieBytes(const std::string& name)
{
    std::string bytes = archive_fixture::ReadBytes(MoviePath(name));
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

std::vector<uint32_t> Reference(const std::string& name)
{
    std::string bytes = MovieBytes(name);
    // Four bytes make a pixel and a shorter rest is dropped. On a little-endian host the bytes 20
    // 30 C0 FF become 0xFFC03020, the layout Deviation expects.
    std::vector<uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

int Deviation(const uint32_t* pixels, size_t count, uint32_t rgb)
{
    int worst = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t px = pixels[i];
        // 256 is above the largest possible channel difference of 255, so no tolerance on colour
        // can accept such a pixel.
        if ((px >> 24) != 0xFF) return 256;
        for (int shift : {0, 8, 16}) {
            worst = std::max(
                worst, std::abs(static_cast<int>((px >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)));
        }
    }
    return worst;
}

int ColourIndex(const CDIBImage& image)
{
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    // With no pixels Deviation returns 0, which would pass as a perfect match for the first
    // colour.
    if (image.GetPixels() == nullptr || count == 0) return -1;
    for (int i = 0; i < 5; ++i) {
        // The known colours lie further apart than twice the tolerance, so at most one can match.
        if (Deviation(image.GetPixels(), count, kColours[i]) <= kTolerance) return i;
    }
    return -1;
}

DataSource::DataSource(Kind kind, const archive_fixture::MemberList& members) : mData(std::make_unique<CFileJoin>())
{
    if (kind == Kind::Folder) {
        EXPECT_TRUE(archive_fixture::MakeDir(mDir.native() + "/DATA"));
        for (const auto& [name, bytes] : members) {
            EXPECT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/DATA/" + name, bytes)) << name;
        }
    } else {
        EXPECT_TRUE(archive_fixture::WriteBytes(
            mDir.native() + "/DATA", archive_fixture::BuildArchive(archive_fixture::Layout::QVPAK, members)));
    }
    // Opens the folder or the archive by the same name, so it must follow the writing. The
    // temporary folder is declared before mData and therefore outlives it on destruction.
    EXPECT_TRUE(mData->Initialize(mDir.engine().c_str(), "DATA", ".DAT")) << mData->GetLastError();
}

CFileJoin* DataSource::GetFileJoin(DataSourceId id) const { return id == DS_DATA ? mData.get() : nullptr; }

std::string ReadErrorText(const std::string& object, const std::string& file)
{
    // "読み込みエラー" in Shift-JIS (iconv -t CP932).
    return "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x83\x47\x83\x89\x81\x5b\nOBJECT:" + object + "\nFILE:" + file;
}

int OpenDescriptors()
{
    // The count includes the "." and ".." entries and the descriptor opendir itself uses, so
    // compare two calls and do not read it as an absolute number. It is 0 when the directory
    // cannot be opened.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace movie_fixture
