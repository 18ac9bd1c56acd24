// The FreeType glyph source: faces found through fontconfig, sized by GDI's height rule, glyphs
// rendered from their outlines (embedded bitmaps are never used) and kept per font.
#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRIGONOMETRY_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/Encoding.h"

namespace platform {

bool FontDesc::operator==(const FontDesc& o) const
{
    return std::tie(faceName, height, weight, italic, underline, strikeOut, escapement) ==
           std::tie(o.faceName, o.height, o.weight, o.italic, o.underline, o.strikeOut, o.escapement);
}

namespace {

// What a height of 0 ("the mapper's default") gives: a 16-pixel cell.
constexpr int32_t kDefaultCellHeight = 16;
// GDI turns weights from 600 up into bold.
constexpr int32_t kBoldWeight = 600;
// Horizontal shear of a slanted face without an italic of its own: x += y / 4.
constexpr FT_Fixed kObliqueShear = 0x4000;
// Glyph bits one font keeps before its cache starts again, and the fonts a source keeps.
constexpr size_t kGlyphCacheBytes = size_t{8} << 20;
constexpr size_t kFontCacheSize = 32;

// The Windows Japanese faces, which no Debian fontconfig rule knows, and the IPA families that
// stand in for them (same design: fixed-pitch and proportional, gothic and mincho).
struct FaceAlias {
    const char* name;  // UTF-8
    const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"}, {"MS Gothic", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},   {"ＭＳ 明朝", "IPAMincho"},   {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},  {"MS PMincho", "IPAPMincho"},
};

// Face names compare as GDI compares them: ASCII letters without regard to case.
bool SameFaceName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// One code point from UTF-8 that holds exactly one character; false otherwise.
bool SingleCodePoint(const std::string& utf8, uint32_t& cp)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = utf8.size();
    if (n == 0) return false;
    size_t len = s[0] < 0x80 ? 1 : (s[0] >> 5) == 0x6 ? 2 : (s[0] >> 4) == 0xE ? 3 : (s[0] >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || len != n) return false;
    cp = len == 1 ? s[0] : len == 2 ? (s[0] & 0x1Fu) : len == 3 ? (s[0] & 0x0Fu) : (s[0] & 0x07u);
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (s[i] & 0x3Fu);
    }
    return true;
}

// The Unicode character of a Shift-JIS code through CP932; false for a code CP932 does not define.
bool CodeToUnicode(uint32_t code, uint32_t& cp)
{
    std::string bytes;
    if (code == 0 || code > 0xFFFF) return false;
    if (code > 0xFF) {
        if (!IsSjisLeadByte(static_cast<uint8_t>(code >> 8))) return false;
        bytes.push_back(static_cast<char>(code >> 8));
        bytes.push_back(static_cast<char>(code & 0xFF));
    } else {
        if (IsSjisLeadByte(static_cast<uint8_t>(code))) return false;
        bytes.push_back(static_cast<char>(code));
    }
    std::optional<std::string> utf8 = SjisToUtf8(bytes);
    return utf8 && SingleCodePoint(*utf8, cp);
}

int32_t RoundToInt(double v) { return static_cast<int32_t>(std::lround(v)); }

class FreeTypeLibrary {
public:
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&mLib) != 0) mLib = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (mLib) FT_Done_FreeType(mLib);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library Get() const { return mLib; }

private:
    FT_Library mLib = nullptr;
};

// The face fontconfig chose.
struct FaceChoice {
    std::string file;
    int index = 0;
    std::string family;
};

// A face from a file, sized for one description; holds the library so that it outlives the source.
class FreeTypeFont final : public Font {
public:
    FreeTypeFont(std::shared_ptr<FreeTypeLibrary> lib, const FontDesc& desc, const FaceChoice& choice)
        : mLib(std::move(lib)), mDesc(desc), mFamily(choice.family)
    {
        int64_t h = desc.height == 0 ? kDefaultCellHeight : desc.height;
        if (!mLib->Get() || choice.file.empty() ||
            FT_New_Face(mLib->Get(), choice.file.c_str(), choice.index, &mFace) != 0) {
            mFace = nullptr;
            // No face at all: a cell of the asked size and no glyphs.
            int32_t cell = static_cast<int32_t>(h < 0 ? -h : h);
            mMetrics.ascent = cell - cell / 8;
            mMetrics.descent = cell / 8;
            mMetrics.height = cell;
            return;
        }
        // What the face lacks is made up: bold from 600 on, a slant for italic. (fontconfig's
        // answer cannot tell: its configuration marks faces it would synthesise as bold and oblique.)
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
        bool boldFace = (mFace->style_flags & FT_STYLE_FLAG_BOLD) ||
                        (os2 && os2->version != 0xFFFF && os2->usWeightClass >= kBoldWeight);
        mEmbolden = desc.weight >= kBoldWeight && !boldFace;
        mOblique = desc.italic && !(mFace->style_flags & FT_STYLE_FLAG_ITALIC);
        SizeFace(h);
        int32_t angle = desc.escapement % 3600;
        if (angle != 0) {
            FT_Vector unit;
            FT_Vector_Unit(&unit, static_cast<FT_Angle>(static_cast<int64_t>(angle) * 65536 / 10));
            mRotation = FT_Matrix{unit.x, -unit.y, unit.y, unit.x};
            mRotated = true;
        }
    }

    ~FreeTypeFont() override
    {
        if (mFace) FT_Done_Face(mFace);
    }

    const FontDesc& Desc() const override { return mDesc; }
    const std::string& FamilyName() const override { return mFamily; }
    const TextMetrics& Metrics() const override { return mMetrics; }

    std::shared_ptr<const GlyphBitmap> Glyph(uint32_t code, GlyphStyle style) override
    {
        uint64_t key = (static_cast<uint64_t>(style == GlyphStyle::Mono) << 32) | code;
        auto it = mGlyphs.find(key);
        if (it != mGlyphs.end()) return it->second;
        std::shared_ptr<const GlyphBitmap> glyph = Render(code, style);
        size_t bytes = glyph ? glyph->bits.size() + sizeof(GlyphBitmap) : sizeof(GlyphBitmap);
        if (mCachedBytes + bytes > kGlyphCacheBytes) {
            mGlyphs.clear();
            mCachedBytes = 0;
        }
        mGlyphs.emplace(key, glyph);
        mCachedBytes += bytes;
        return glyph;
    }

private:
    // GDI's height rule on the face's Windows ascent and descent: a positive height is the cell
    // (ascent + descent), a negative one the em. The cell is kept exactly for a positive height.
    void SizeFace(int64_t h)
    {
        double upem = mFace->units_per_EM > 0 ? mFace->units_per_EM : 1000;
        double winAscent = mFace->ascender;
        double winDescent = -static_cast<double>(mFace->descender);
        double strikePos = mFace->ascender * 0.25;
        double strikeSize = mFace->underline_thickness;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
            strikePos = os2->yStrikeoutPosition;
            strikeSize = os2->yStrikeoutSize;
        }
        double cellUnits = winAscent + winDescent > 0 ? winAscent + winDescent : upem;

        double ppem;
        if (h > 0) {
            ppem = static_cast<double>(h) * upem / cellUnits;
            mMetrics.height = static_cast<int32_t>(h);
            mMetrics.ascent = std::min(mMetrics.height, RoundToInt(winAscent * ppem / upem));
            mMetrics.descent = mMetrics.height - mMetrics.ascent;
        } else {
            ppem = static_cast<double>(-h);
            mMetrics.ascent = RoundToInt(winAscent * ppem / upem);
            mMetrics.descent = RoundToInt(winDescent * ppem / upem);
            mMetrics.height = mMetrics.ascent + mMetrics.descent;
        }
        double scale = ppem / upem;
        // FreeType's underline position is the centre of the stroke; ours is its top.
        mMetrics.underlinePosition = RoundToInt((mFace->underline_position + mFace->underline_thickness / 2.0) * scale);
        mMetrics.underlineThickness = std::max(1, RoundToInt(mFace->underline_thickness * scale));
        mMetrics.strikeOutPosition = RoundToInt(strikePos * scale);
        mMetrics.strikeOutThickness = std::max(1, RoundToInt(strikeSize * scale));

        FT_F26Dot6 size = std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(std::lround(ppem * 64)));
        if (FT_Set_Char_Size(mFace, 0, size, 72, 72) != 0) {
            FT_Done_Face(mFace);
            mFace = nullptr;
            return;
        }
        // Simulated bold widens strokes by about a 24th of the em, never less than a pixel.
        mEmboldenStrength = std::max<FT_Pos>(64, (static_cast<FT_Pos>(std::lround(ppem * 64 / 24)) + 32) & ~63);
    }

    std::shared_ptr<const GlyphBitmap> Render(uint32_t code, GlyphStyle style)
    {
        uint32_t cp = 0;
        if (!mFace || !CodeToUnicode(code, cp)) return nullptr;
        // A character the face lacks gets glyph 0, the face's default glyph.
        FT_UInt index = FT_Get_Char_Index(mFace, cp);
        bool mono = style == GlyphStyle::Mono;
        FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(mFace, index, flags) != 0) return nullptr;
        FT_GlyphSlot slot = mFace->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;

        FT_Vector advance{slot->advance.x, 0};
        if (mEmbolden) {
            FT_Outline_EmboldenXY(&slot->outline, mEmboldenStrength, 0);
            advance.x += mEmboldenStrength;
        }
        if (mOblique) {
            FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (mRotated) {
            FT_Outline_Transform(&slot->outline, &mRotation);
            FT_Vector_Transform(&advance, &mRotation);
        }
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return nullptr;

        auto glyph = std::make_shared<GlyphBitmap>();
        glyph->advanceX = static_cast<int32_t>((advance.x + 32) >> 6);
        glyph->advanceY = static_cast<int32_t>((advance.y + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width == 0 || bm.rows == 0) return glyph;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return nullptr;
        glyph->width = static_cast<int32_t>(bm.width);
        glyph->height = static_cast<int32_t>(bm.rows);
        glyph->originX = slot->bitmap_left;
        glyph->originY = slot->bitmap_top;
        glyph->pitch = (glyph->width + 3) & ~3;
        glyph->bits.assign(static_cast<size_t>(glyph->pitch) * glyph->height, 0);
        // A negative pitch means rows stored bottom-up; the top row is then the last in memory.
        const unsigned char* top = bm.pitch >= 0 ? bm.buffer
                                                 : bm.buffer + static_cast<ptrdiff_t>(bm.rows - 1) * -bm.pitch;
        for (int32_t y = 0; y < glyph->height; ++y) {
            const unsigned char* src = top + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* dst = &glyph->bits[static_cast<size_t>(y) * glyph->pitch];
            for (int32_t x = 0; x < glyph->width; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 64 : 0;
                } else {
                    // 256 levels to GDI's 65, rounding.
                    unsigned levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                    dst[x] = static_cast<uint8_t>((src[x] * 64u + levels / 2) / levels);
                }
            }
        }
        return glyph;
    }

    std::shared_ptr<FreeTypeLibrary> mLib;
    FontDesc mDesc;
    std::string mFamily;
    bool mEmbolden = false;
    bool mOblique = false;
    FT_Face mFace = nullptr;
    TextMetrics mMetrics;
    FT_Pos mEmboldenStrength = 64;
    bool mRotated = false;
    FT_Matrix mRotation{0x10000, 0, 0, 0x10000};
    std::unordered_map<uint64_t, std::shared_ptr<const GlyphBitmap>> mGlyphs;
    size_t mCachedBytes = 0;
};

class FreeTypeGlyphSource final : public GlyphSource {
public:
    FreeTypeGlyphSource() : mLib(std::make_shared<FreeTypeLibrary>()), mConfig(FcInitLoadConfigAndFonts())
    {
        if (!mLib->Get()) std::fprintf(stderr, "fonts: FreeType could not be initialised\n");
        if (!mConfig) std::fprintf(stderr, "fonts: fontconfig could not be initialised\n");
    }

    ~FreeTypeGlyphSource() override
    {
        mFonts.clear();
        if (mConfig) FcConfigDestroy(mConfig);
    }

    FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
    FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

    std::shared_ptr<Font> OpenFont(const FontDesc& desc) override
    {
        if (desc.height > kMaxFontHeight || desc.height < -kMaxFontHeight) return nullptr;
        for (auto it = mFonts.begin(); it != mFonts.end(); ++it) {
            if (it->first == desc) {
                mFonts.splice(mFonts.begin(), mFonts, it);
                return mFonts.front().second;
            }
        }
        auto font = std::make_shared<FreeTypeFont>(mLib, desc, Choose(desc));
        mFonts.emplace_front(desc, font);
        if (mFonts.size() > kFontCacheSize) mFonts.pop_back();
        return font;
    }

private:
    // The face for a description: our alias of a Windows face, else the named face if it covers
    // Japanese, else a fixed-pitch Japanese face (the engine asks for FIXED_PITCH | FF_MODERN),
    // else any Japanese face, else whatever fontconfig has.
    FaceChoice Choose(const FontDesc& desc)
    {
        FaceChoice choice;
        if (!mConfig) return choice;
        std::string name = SjisToUtf8(desc.faceName).value_or(std::string());
        for (const FaceAlias& alias : kFaceAliases) {
            if (SameFaceName(name, alias.name)) {
                if (Match(desc, alias.family, alias.family, choice)) return choice;
                break;
            }
        }
        if (!name.empty() && Match(desc, name.c_str(), nullptr, choice)) return choice;
        if (Match(desc, "monospace", nullptr, choice)) return choice;
        if (Match(desc, nullptr, nullptr, choice)) return choice;
        MatchAny(desc, choice);
        return choice;
    }

    FcPattern* MatchPattern(const FontDesc& desc, const char* family, bool japanese)
    {
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return nullptr;
        if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        int weight = desc.weight <= 0 ? 400 : std::min(desc.weight, 1000);
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(mConfig, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(mConfig, pattern, &result);
        FcPatternDestroy(pattern);
        return match;
    }

    // A face for family (any family when null) that covers Japanese; when wantFamily is given the
    // face must also be of that family. Fills choice and returns true when one is found.
    bool Match(const FontDesc& desc, const char* family, const char* wantFamily, FaceChoice& choice)
    {
        FcPattern* match = MatchPattern(desc, family, true);
        if (!match) return false;
        bool ok = CoversJapanese(match) && (!wantFamily || HasFamily(match, wantFamily)) && Fill(match, choice);
        FcPatternDestroy(match);
        return ok;
    }

    void MatchAny(const FontDesc& desc, FaceChoice& choice)
    {
        if (FcPattern* match = MatchPattern(desc, nullptr, false)) {
            Fill(match, choice);
            FcPatternDestroy(match);
        }
    }

    static bool CoversJapanese(FcPattern* match)
    {
        FcLangSet* langs = nullptr;
        return FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
               FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    }

    static bool HasFamily(FcPattern* match, const char* family)
    {
        FcChar8* value = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
            if (SameFaceName(reinterpret_cast<const char*>(value), family)) return true;
        }
        return false;
    }

    static bool Fill(FcPattern* match, FaceChoice& choice)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return false;
        choice.file = reinterpret_cast<const char*>(file);
        int index = 0;
        choice.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
        FcChar8* family = nullptr;
        choice.family = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                            ? reinterpret_cast<const char*>(family)
                            : std::string();
        return true;
    }

    std::shared_ptr<FreeTypeLibrary> mLib;
    FcConfig* mConfig;
    // Most recently used first.
    std::list<std::pair<FontDesc, std::shared_ptr<Font>>> mFonts;
};

}  // namespace

std::unique_ptr<GlyphSource> MakeFreeTypeGlyphSource() { return std::make_unique<FreeTypeGlyphSource>(); }

}  // namespace platform
