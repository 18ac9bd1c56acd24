// Glyph text of the image: the font it holds, glyphs blended one by one, and mask text.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/ExecLog.h"
#include "graphics/DIBImage.h"
#include "platform/Fonts.h"

namespace {

constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kFullWidthSpace = 0x8140;

std::string_view TextOf(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

// Glyph coverage (0..64) to blend weight: levels 48 and up are opaque.
inline uint32_t GlyphWeight(uint32_t level) { return std::min<uint32_t>(4 * level + 63, 255); }

inline uint32_t MixGlyph(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t k)
{
    const uint32_t inv = 255 - k;
    const uint32_t dr = (((d >> 16) & 0xFF) * inv + r * k) / 255;
    const uint32_t dg = (((d >> 8) & 0xFF) * inv + g * k) / 255;
    const uint32_t db = ((d & 0xFF) * inv + b * k) / 255;
    return 0xFF000000u | dr << 16 | dg << 8 | db;
}

inline uint32_t MixMask(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const uint32_t inv = 255 - a;
    const uint32_t dr = (((d >> 16) & 0xFF) * inv + r * a) >> 8;
    const uint32_t dg = (((d >> 8) & 0xFF) * inv + g * a) >> 8;
    const uint32_t db = ((d & 0xFF) * inv + b * a) >> 8;
    return 0xFF000000u | dr << 16 | dg << 8 | db;
}

}  // namespace

void CDIBImage::BeginDrawString(const char* face, int32_t height, int32_t weight, bool italic, bool underline,
                                bool strikeOut, int32_t escapement)
{
    AddExecLog("CDIBImage::BeginDrawString");
    mFontHandle.reset();

    platform::FontDesc desc;
    const std::string_view name = TextOf(face);
    desc.faceName.assign(name.substr(0, std::min<size_t>(name.size(), sizeof(mFont.faceName) - 1)));
    desc.height = height;
    desc.weight = weight;
    desc.italic = italic;
    desc.underline = underline;
    desc.strikeOut = strikeOut;
    desc.escapement = escapement;
    // Null for a height no font can have: the image then draws no text until the next font.
    mFontHandle = platform::Glyphs().OpenFont(desc);

    std::memset(mFont.faceName, 0, sizeof(mFont.faceName));
    std::memcpy(mFont.faceName, desc.faceName.data(), desc.faceName.size());
    mFont.height = height;
    mFont.weight = weight;
    mFont.italic = italic ? 1 : 0;
    mFont.underline = underline ? 1 : 0;
    mFont.strikeOut = strikeOut ? 1 : 0;
    mFont.escapement = escapement;
}

void CDIBImage::EndDrawString()
{
    AddExecLog("CDIBImage::EndDrawString");
    mFontHandle.reset();
}

void CDIBImage::DrawString(int32_t x, int32_t y, uint32_t color, const char* text, int32_t /*p*/, int32_t /*q*/)
{
    AddExecLog("CDIBImage::DrawString");
    if (!mFontHandle || mPixels == nullptr) {
        return;
    }
    platform::Font& font = *mFontHandle;
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    const std::string_view sjis = TextOf(text);
    // Positions are 64-bit: a pen that runs past the 32-bit range must not wrap back into the image.
    const int64_t top = static_cast<int64_t>(y) + font.Metrics().ascent;
    int64_t pen = x;
    size_t pos = 0;
    uint32_t code = 0;
    while (platform::NextSjisCode(sjis, pos, code)) {
        std::shared_ptr<const platform::GlyphBitmap> glyph = font.Glyph(code, platform::GlyphStyle::Gray);
        if (!glyph) {
            continue;
        }
        if (code == kSpace || code == kFullWidthSpace) {
            pen += glyph->advanceX;
            continue;
        }
        const int64_t gx = pen + glyph->originX;
        const int64_t gy = top - glyph->originY;
        // The part of the black box that lies inside the image; a bitmap shorter than its box
        // says draws nothing.
        const int64_t col0 = std::max<int64_t>(0, -gx);
        const int64_t col1 = std::min<int64_t>(glyph->width, mWidth - gx);
        const int64_t row0 = std::max<int64_t>(0, -gy);
        const int64_t row1 = std::min<int64_t>(glyph->height, mHeight - gy);
        const bool whole = glyph->pitch >= glyph->width &&
                           glyph->bits.size() >= static_cast<size_t>(glyph->pitch) * static_cast<size_t>(glyph->height);
        if (whole) {
            for (int64_t row = row0; row < row1; ++row) {
                const uint8_t* src = glyph->bits.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph->pitch);
                uint32_t* line = mPixels + static_cast<size_t>(gy + row) * static_cast<size_t>(mWidth);
                for (int64_t col = col0; col < col1; ++col) {
                    if (src[col] != 0) {
                        uint32_t& d = line[gx + col];
                        d = MixGlyph(d, r, g, b, GlyphWeight(src[col]));
                    }
                }
            }
        }
        pen += glyph->advanceX;
    }
}

void CDIBImage::DrawStringS(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t color, uint32_t shadowColor,
                            const char* text, int32_t p, int32_t q)
{
    AddExecLog("CDIBImage::DrawStringS");
    // The shadow offset wraps as the 32-bit sum would.
    const int32_t sx = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(dx));
    const int32_t sy = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(dy));
    DrawString(sx, sy, shadowColor, text, 0, 0);
    DrawString(x, y, color, text, p, q);
}

void CDIBImage::DrawString2(int32_t x, int32_t y, uint32_t color, const char* text)
{
    AddExecLog("CDIBImage::DrawString2");
    const std::string_view sjis = TextOf(text);
    if (!mFontHandle || mPixels == nullptr || sjis.empty()) {
        return;
    }
    platform::Font& font = *mFontHandle;
    const platform::TextExtent extent = platform::MeasureText(font, sjis);
    // The text is drawn clipped to its measured rectangle. Only the part of that rectangle that
    // can land inside the image is kept in the mask: what lies right of or below the image would
    // be thrown away, and a long line of large glyphs would otherwise make a needlessly big mask.
    const int64_t maskW = std::min<int64_t>(extent.width, static_cast<int64_t>(mWidth) - x);
    const int64_t maskH = std::min<int64_t>(extent.height, static_cast<int64_t>(mHeight) - y);
    if (maskW <= 0 || maskH <= 0 || x + maskW <= 0 || y + maskH <= 0) {
        return;
    }
    const size_t pitch = static_cast<size_t>(maskW) + 1;
    std::vector<uint8_t> mask(pitch * (static_cast<size_t>(maskH) + 1), 0);
    platform::DrawTextMask(font, sjis, mask.data(), static_cast<int32_t>(maskW), static_cast<int32_t>(maskH), pitch);

    const uint32_t a = color >> 24;
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    const int64_t col0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t row0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
    for (int64_t row = row0; row < maskH; ++row) {
        const uint8_t* src = mask.data() + static_cast<size_t>(row) * pitch;
        uint32_t* line = mPixels + static_cast<size_t>(y + row) * static_cast<size_t>(mWidth);
        for (int64_t col = col0; col < maskW; ++col) {
            if (src[col] != 0) {
                uint32_t& d = line[x + col];
                d = MixMask(d, r, g, b, a);
            }
        }
    }
}
