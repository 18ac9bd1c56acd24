// What every glyph source shares: the source in use, the Shift-JIS walk, and DrawText's layout of
// multi-line text on any font's glyphs.
#include "platform/Fonts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/Encoding.h"

namespace platform {
namespace {

std::unique_ptr<GlyphSource>& InstalledSource()
{
    static std::unique_ptr<GlyphSource> source;
    return source;
}

// One character of a laid-out line: its code and whether a "&" before it underlines it.
struct LineChar {
    uint32_t code;
    bool underlined;
};

// The text up to its first zero byte, cut into lines at "\r\n", "\r" and "\n", with the "&"
// prefixes resolved. A text that ends in a line break has an empty last line.
std::vector<std::vector<LineChar>> SplitLines(std::string_view sjis)
{
    std::vector<std::vector<LineChar>> lines(1);
    size_t pos = 0;
    uint32_t code = 0;
    bool underlineNext = false;
    while (NextSjisCode(sjis, pos, code)) {
        if (code == '\r' || code == '\n') {
            if (code == '\r' && pos < sjis.size() && sjis[pos] == '\n') ++pos;
            lines.emplace_back();
            underlineNext = false;
            continue;
        }
        if (code == '&' && !underlineNext) {
            underlineNext = true;
            continue;
        }
        // "&&" gives one "&", not underlined.
        bool underlined = underlineNext && code != '&';
        underlineNext = false;
        lines.back().push_back({code, underlined});
    }
    return lines;
}

int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

int64_t LineWidth(Font& font, const std::vector<LineChar>& line)
{
    int64_t width = 0;
    for (const LineChar& c : line) {
        if (auto glyph = font.Glyph(c.code, GlyphStyle::Mono)) width += glyph->advanceX;
    }
    return width;
}

// Inks the rectangle [x0, x1) x [y0, y1) of the mask, cut to the mask.
void FillMask(uint8_t* mask, int32_t width, int32_t height, size_t pitch, int64_t x0, int64_t y0, int64_t x1,
              int64_t y1)
{
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, width);
    y1 = std::min<int64_t>(y1, height);
    for (int64_t y = y0; y < y1; ++y) {
        if (x1 > x0) std::memset(mask + static_cast<size_t>(y) * pitch + x0, 255, static_cast<size_t>(x1 - x0));
    }
}

}  // namespace

GlyphSource& Glyphs()
{
    std::unique_ptr<GlyphSource>& source = InstalledSource();
    if (!source) source = MakeFreeTypeGlyphSource();
    return *source;
}

std::unique_ptr<GlyphSource> InstallGlyphSource(std::unique_ptr<GlyphSource> source)
{
    std::unique_ptr<GlyphSource> previous = std::move(InstalledSource());
    InstalledSource() = std::move(source);
    return previous;
}

bool NextSjisCode(std::string_view text, size_t& pos, uint32_t& code)
{
    if (pos >= text.size() || text[pos] == '\0') return false;
    uint8_t lead = static_cast<uint8_t>(text[pos]);
    if (!IsSjisLeadByte(lead)) {
        code = lead;
        ++pos;
        return true;
    }
    // A lead byte whose trail would be the terminating zero (or lie past the text) ends the text;
    // the zero is never taken as a trail byte.
    if (pos + 1 >= text.size() || text[pos + 1] == '\0') {
        pos = text.size();
        return false;
    }
    code = (uint32_t{lead} << 8) | static_cast<uint8_t>(text[pos + 1]);
    pos += 2;
    return true;
}

TextExtent MeasureText(Font& font, std::string_view sjis)
{
    TextExtent extent;
    if (sjis.empty() || sjis[0] == '\0') return extent;
    std::vector<std::vector<LineChar>> lines = SplitLines(sjis);
    int64_t width = 0;
    for (const auto& line : lines) width = std::max(width, LineWidth(font, line));
    extent.width = ClampToInt32(width);
    extent.height = ClampToInt32(static_cast<int64_t>(lines.size()) * font.Metrics().height);
    return extent;
}

void DrawTextMask(Font& font, std::string_view sjis, uint8_t* mask, int32_t width, int32_t height, size_t pitch)
{
    if (!mask || width <= 0 || height <= 0 || sjis.empty() || sjis[0] == '\0') return;
    const TextMetrics& m = font.Metrics();
    const FontDesc& desc = font.Desc();
    std::vector<std::vector<LineChar>> lines = SplitLines(sjis);
    for (size_t i = 0; i < lines.size(); ++i) {
        int64_t top = static_cast<int64_t>(i) * m.height;
        if (top >= height) break;
        int64_t baseline = top + m.ascent;
        int64_t penX = 0;
        int64_t penY = baseline;
        for (const LineChar& c : lines[i]) {
            std::shared_ptr<const GlyphBitmap> glyph = font.Glyph(c.code, GlyphStyle::Mono);
            if (!glyph) continue;
            int64_t gx = penX + glyph->originX;
            int64_t gy = penY - glyph->originY;
            for (int32_t row = 0; row < glyph->height; ++row) {
                int64_t y = gy + row;
                if (y < 0 || y >= height) continue;
                const uint8_t* src = &glyph->bits[static_cast<size_t>(row) * glyph->pitch];
                uint8_t* dst = mask + static_cast<size_t>(y) * pitch;
                for (int32_t col = 0; col < glyph->width; ++col) {
                    int64_t x = gx + col;
                    if (src[col] != 0 && x >= 0 && x < width) dst[x] = 255;
                }
            }
            if (c.underlined) {
                int64_t y0 = baseline - m.underlinePosition;
                FillMask(mask, width, height, pitch, penX, y0, penX + glyph->advanceX, y0 + m.underlineThickness);
            }
            penX += glyph->advanceX;
            penY -= glyph->advanceY;
        }
        if (desc.underline) {
            int64_t y0 = baseline - m.underlinePosition;
            FillMask(mask, width, height, pitch, 0, y0, penX, y0 + m.underlineThickness);
        }
        if (desc.strikeOut) {
            int64_t y0 = baseline - m.strikeOutPosition;
            FillMask(mask, width, height, pitch, 0, y0, penX, y0 + m.strikeOutThickness);
        }
    }
}

}  // namespace platform
