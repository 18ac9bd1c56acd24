// The test glyph source: fonts whose metrics and glyphs are given by the test, so that what the
// images draw from glyphs can be predicted pixel by pixel.
#include <utility>

#include "platform/Fonts.h"

namespace platform {
namespace {

// A font holds its own copies of the metrics and the glyph map, so it does not depend on the
// source that opened it; the bitmaps themselves are shared.
class TestFont final : public Font {
public:
    TestFont(const FontDesc& desc, const TextMetrics& metrics,
             const std::map<uint32_t, std::shared_ptr<const GlyphBitmap>>& glyphs)
        : mDesc(desc), mMetrics(metrics), mGlyphs(glyphs)
    {
    }

    const FontDesc& Desc() const override { return mDesc; }
    const std::string& FamilyName() const override { return mFamily; }
    const TextMetrics& Metrics() const override { return mMetrics; }

    std::shared_ptr<const GlyphBitmap> Glyph(uint32_t code, GlyphStyle) override
    {
        // The style is ignored, and a code the test gave no glyph for yields null.
        auto it = mGlyphs.find(code);
        return it == mGlyphs.end() ? nullptr : it->second;
    }

private:
    FontDesc mDesc;
    std::string mFamily = "test";
    TextMetrics mMetrics;
    std::map<uint32_t, std::shared_ptr<const GlyphBitmap>> mGlyphs;
};

class TestGlyphSource final : public GlyphSource {
public:
    explicit TestGlyphSource(TestFontData data) : mMetrics(data.metrics)
    {
        // data is this constructor's own object, so the bitmaps can be moved out of it.
        for (auto& [code, glyph] : data.glyphs) {
            mGlyphs.emplace(code, std::make_shared<const GlyphBitmap>(std::move(glyph)));
        }
    }

    std::shared_ptr<Font> OpenFont(const FontDesc& desc) override
    {
        return std::make_shared<TestFont>(desc, mMetrics, mGlyphs);
    }

private:
    TextMetrics mMetrics;
    std::map<uint32_t, std::shared_ptr<const GlyphBitmap>> mGlyphs;
};

}  // namespace

std::unique_ptr<GlyphSource> MakeTestGlyphSource(TestFontData data)
{
    return std::make_unique<TestGlyphSource>(std::move(data));
}

GlyphBitmap MakeGlyphBitmap(int32_t width, int32_t height, const std::vector<uint8_t>& values, int32_t originX,
                            int32_t originY, int32_t advanceX)
{
    GlyphBitmap g;
    g.originX = originX;
    g.originY = originY;
    g.advanceX = advanceX;
    // Sizes that are not positive or do not match values give a glyph with only its origin and
    // advance set. Multiplying as size_t avoids int32_t overflow.
    if (width <= 0 || height <= 0 || values.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return g;
    }
    g.width = width;
    g.height = height;
    // Rows are padded to a multiple of four bytes: width 5 gives pitch 8, width 8 stays 8.
    g.pitch = (width + 3) & ~3;
    g.bits.assign(static_cast<size_t>(g.pitch) * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // values has no padding: at width 5, the pixel at x 2, y 1 goes from index 7 to index
            // 10.
            g.bits[static_cast<size_t>(y) * g.pitch + x] = values[static_cast<size_t>(y) * width + x];
        }
    }
    return g;
}

}  // namespace platform
