#pragma once
// Fonts and glyphs for text drawn into images: what the images ask of a font (its metrics, one
// glyph's grey bitmap, a multi-line text measured and drawn into a mask), answered in the terms
// the engine was written against. Coordinates are pixels.
//
// The real source is FreeType over fontconfig: a face name (Shift-JIS) is looked up first in our
// own table of the Windows Japanese faces (MS Gothic and MS Mincho and their proportional forms,
// in both spellings, map to the IPA fonts), then asked of fontconfig for a face that covers
// Japanese, so that every description gives a font. Fonts are cached by description and glyphs
// by code, so a font made again every frame and a text drawn again every frame cost little.
//
// A test source with hand-made bitmaps can be installed in place of the real one, so that what
// is drawn from glyphs can be checked pixel by pixel.
//
// Threads: main thread only, for every function, source and font here.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A font as the engine describes it (its DIBFONT record).
struct FontDesc {
    std::string faceName;  // Shift-JIS bytes, without the terminating zero
    int32_t height = 0;    // > 0: the cell height (ascent + descent); < 0: the em height; 0: default
    int32_t weight = 0;    // 0 = normal; 400 normal, 700 bold; 600 and above is bold
    bool italic = false;
    bool underline = false;  // drawn by DrawTextMask, never part of a glyph
    bool strikeOut = false;  // likewise
    int32_t escapement = 0;  // tenths of a degree, anticlockwise; the glyphs turn with the text

    bool operator==(const FontDesc& o) const;
};

struct TextMetrics {
    int32_t ascent = 0;   // baseline to the top of the cell
    int32_t descent = 0;  // baseline to the bottom of the cell
    int32_t height = 0;   // ascent + descent: the cell height, and the line pitch of DrawTextMask
    // Decoration lines, as the top of the line above the baseline (negative: below) and its
    // thickness (at least 1).
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 1;
    int32_t strikeOutPosition = 0;
    int32_t strikeOutThickness = 1;
};

// One glyph as GDI's GetGlyphOutline gives it. An empty glyph (a space) has a zero black box, no
// bits and its advance.
struct GlyphBitmap {
    int32_t width = 0;          // black box width
    int32_t height = 0;         // black box height
    int32_t originX = 0;        // left edge of the black box, right of the pen
    int32_t originY = 0;        // top edge of the black box, UP from the baseline
    int32_t advanceX = 0;       // cell increment (the pen moves right by it)
    int32_t advanceY = 0;       // cell increment upward; non-zero only for turned text
    int32_t pitch = 0;          // bytes a row: width rounded up to a multiple of 4
    std::vector<uint8_t> bits;  // height rows of pitch bytes, top row first; coverage 0..64
};

enum class GlyphStyle {
    Gray,  // 65 coverage levels (0..64), anti-aliased
    Mono,  // 0 or 64 only: what DrawTextMask draws with
};

class Font {
public:
    virtual ~Font() = default;

    // The description the font was made from.
    virtual const FontDesc& Desc() const = 0;
    // The family of the face in use ("IPAGothic"), for diagnostics.
    virtual const std::string& FamilyName() const = 0;
    virtual const TextMetrics& Metrics() const = 0;

    // The glyph of a Shift-JIS code: lead * 256 + trail for a double-byte character, the byte for
    // a single-byte one. Null when the glyph cannot be obtained (a code that is not a CP932
    // character); a character the face lacks gives the face's default glyph, as GDI does. The
    // glyph stays valid while the caller holds it.
    virtual std::shared_ptr<const GlyphBitmap> Glyph(uint32_t code, GlyphStyle style = GlyphStyle::Gray) = 0;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // A font for the description; null only when the height is beyond any sensible size (more than
    // kMaxFontHeight pixels either way), then nothing is to be drawn with it. A font outlives the
    // source that made it.
    virtual std::shared_ptr<Font> OpenFont(const FontDesc& desc) = 0;
};

constexpr int32_t kMaxFontHeight = 2048;

// The source in use. The FreeType source is made on first use when none was installed.
GlyphSource& Glyphs();
// Puts a source in place of the current one and returns the previous (null if none was made yet).
std::unique_ptr<GlyphSource> InstallGlyphSource(std::unique_ptr<GlyphSource> source);

// The FreeType and fontconfig source. Never null: fonts that fontconfig cannot find at all leave
// OpenFont giving fonts without glyphs (every glyph cannot be obtained).
std::unique_ptr<GlyphSource> MakeFreeTypeGlyphSource();

// The test source: every font it opens, whatever its description, has these metrics and glyphs,
// the same bitmaps in both styles; a code not in the table cannot be obtained.
struct TestFontData {
    TextMetrics metrics;
    std::map<uint32_t, GlyphBitmap> glyphs;
};
std::unique_ptr<GlyphSource> MakeTestGlyphSource(TestFontData data);

// A glyph from width x height coverage values given row by row without padding; pads the rows.
// Values of any other count (or a zero size) give an empty glyph with the origin and advance.
GlyphBitmap MakeGlyphBitmap(int32_t width, int32_t height, const std::vector<uint8_t>& values, int32_t originX,
                            int32_t originY, int32_t advanceX);

// Installs a source for the lifetime of the guard and puts the previous one back after it.
class ScopedGlyphSource {
public:
    explicit ScopedGlyphSource(std::unique_ptr<GlyphSource> source) : mPrevious(InstallGlyphSource(std::move(source)))
    {
    }
    ~ScopedGlyphSource() { InstallGlyphSource(std::move(mPrevious)); }
    ScopedGlyphSource(const ScopedGlyphSource&) = delete;
    ScopedGlyphSource& operator=(const ScopedGlyphSource&) = delete;

private:
    std::unique_ptr<GlyphSource> mPrevious;
};

// Takes the next character code of Shift-JIS text at pos and moves pos past it. A CP932 lead byte
// and the byte after it form one code (lead * 256 + trail); any other byte is a code by itself.
// False at the end of the text, at a zero byte, and at a lead byte that the text ends right after
// (or that a zero follows): that byte ends the text.
bool NextSjisCode(std::string_view text, size_t& pos, uint32_t& code);

// DrawText's rectangle for text in the top-left format, measured from (0, 0): each line is as wide
// as the advances of its characters, the widest line gives the width, and every line is one cell
// height high. "\r\n", "\r" and "\n" each end a line (a text that ends in one has an empty last
// line). As DrawText without DT_NOPREFIX, "&&" stands for "&" and a single "&" is not drawn but
// underlines the character after it. The text ends at its first zero byte. An empty text is 0 x 0.
struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
};
TextExtent MeasureText(Font& font, std::string_view sjis);

// Draws the text laid out as MeasureText lays it, with its top-left corner at (0, 0), into an
// 8-bit mask of width x height pixels (pitch bytes a row): every pixel the text inks becomes 255,
// the others are left as they are. Glyphs are monochrome (GlyphStyle::Mono), with the font's
// underline and strike-out. Nothing is drawn outside width x height.
void DrawTextMask(Font& font, std::string_view sjis, uint8_t* mask, int32_t width, int32_t height, size_t pitch);

}  // namespace platform
