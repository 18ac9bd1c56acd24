// Ogg Vorbis decoding from memory: PCM as oggdec decodes the same file, files too short or not
// Ogg refused without reading past their end, damaged data reported where it starts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/OggStream.h"
#include "support/OggFixture.h"

namespace {

// The whole stream as Read gives it, and the last result (0 at the end, negative on damage).
std::vector<int16_t> DecodeAll(COggStream& s, long* last = nullptr)
{
    std::vector<int16_t> out;
    std::vector<uint8_t> chunk(4096);
    for (;;) {
        const long got = s.Read(chunk.data(), chunk.size());
        if (got <= 0) {
            if (last) *last = got;
            return out;
        }
        EXPECT_EQ(got % 2, 0);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(got) / 2);
        std::memcpy(out.data() + at, chunk.data(), static_cast<size_t>(got));
    }
}

// A heap copy of exactly the file's bytes, so that a read past the end is caught by the sanitizer.
std::unique_ptr<uint8_t[]> Exact(const std::string& bytes)
{
    auto p = std::make_unique<uint8_t[]>(bytes.size() ? bytes.size() : 1);
    std::memcpy(p.get(), bytes.data(), bytes.size());
    return p;
}

TEST(OggStream, DecodesAsOggdecDoes)
{
    struct Case {
        uint32_t rate;
        int channels;
        uint32_t frames;
    };
    for (const Case& c : {Case{22050, 1, 28665}, Case{44100, 2, 92610}, Case{44100, 1, 100}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.frames << " frames");
        const std::string file = ogg_fixture::Encode(c.rate, c.channels, c.frames);
        ASSERT_FALSE(file.empty());
        std::string why;
        const std::vector<int16_t> expected = ogg_fixture::Oggdec(file, &why);
        ASSERT_FALSE(expected.empty()) << why;
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.frames) * c.channels);

        auto bytes = Exact(file);
        COggStream s;
        ASSERT_TRUE(s.Open(bytes.get(), file.size()));
        EXPECT_EQ(s.Format(), (platform::PcmFormat{c.rate, static_cast<uint16_t>(c.channels), 16}));
        EXPECT_EQ(s.PcmTotal(), c.frames);
        long last = 1;
        EXPECT_EQ(DecodeAll(s, &last), expected);
        EXPECT_EQ(last, 0);

        // Rewound, the stream gives the same samples again.
        ASSERT_TRUE(s.Rewind());
        EXPECT_EQ(DecodeAll(s), expected);
        s.Clear();
        EXPECT_FALSE(s.IsOpen());
        EXPECT_LT(s.Read(bytes.get(), 16), 0);
        EXPECT_FALSE(s.Rewind());
    }
}

TEST(OggStream, RefusesWhatIsNotOggVorbis)
{
    const std::string good = ogg_fixture::Encode(22050, 1, 4000);
    const std::string garbage = "OggS" + std::string("\x01\x02\x03garbage after the capture pattern", 37);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"0 bytes", ""},
        {"1 byte", "O"},
        {"2 bytes", "Og"},
        {"3 bytes", "Ogg"},
        {"the magic alone", "OggS"},
        {"garbage after the magic", garbage},
        {"another magic", "RIFF" + good.substr(4)},
        {"only the first page", good.substr(0, 58)},
        {"headers cut short", good.substr(0, good.size() / 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = Exact(c.bytes);
        COggStream s;
        EXPECT_FALSE(s.Open(bytes.get(), c.bytes.size()));
        EXPECT_FALSE(s.IsOpen());
        EXPECT_LT(s.PcmTotal(), 0);
    }
    COggStream none;
    EXPECT_FALSE(none.Open(nullptr, 100));
}

// A page in the middle with a damaged body fails its checksum: decoding reports damage there,
// after giving the samples before it exactly as oggdec does.
TEST(OggStream, CorruptMiddlePageEndsTheGoodData)
{
    std::vector<ogg_fixture::Page> pages;
    std::string file = ogg_fixture::Encode(44100, 2, 44100 * 6, &pages);
    ASSERT_GE(pages.size(), 10u);
    const std::vector<int16_t> clean = ogg_fixture::Oggdec(file);
    const size_t bad = pages.size() / 2;
    const ogg_fixture::Page& p = pages[bad];
    for (size_t i = p.offset + p.size - 40; i < p.offset + p.size; ++i) file[i] = static_cast<char>(file[i] ^ 0x5A);
    // Samples complete before the damaged page, with one page more of margin for a packet that
    // spans pages.
    const int64_t safeFrames = pages[bad - 2].granule;
    ASSERT_GT(safeFrames, 0);

    auto bytes = Exact(file);
    COggStream s;
    ASSERT_TRUE(s.Open(bytes.get(), file.size()));
    long last = 0;
    const std::vector<int16_t> got = DecodeAll(s, &last);
    EXPECT_LT(last, 0);
    ASSERT_GE(got.size(), static_cast<size_t>(safeFrames) * 2);
    ASSERT_LT(got.size(), clean.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), clean.begin()));
}

}  // namespace
