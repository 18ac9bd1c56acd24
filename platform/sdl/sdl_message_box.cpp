/*
 * Lays out, paints and runs a modal box in an SDL window of its own. ShowSdlMessageBox opens the
 * font, splits the text into measured lines and gives both to a MessageBoxWindow, whose Open must
 * succeed before Run, because it creates the window, the canvas and the button areas that the
 * event handlers use. Painting goes to a canvas in memory that is then copied to the window
 * surface. The handlers move the focus, hover and pressed indices and redraw; an answer sets a
 * flag that ends the loop in Run.
 */
#include "platform/sdl/sdl_message_box.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Fonts.h"
#include "platform/TerminationSignals.h"

namespace platform {

namespace {

// "ＭＳ Ｐゴシック": the proportional gothic the game's own texts use.
constexpr char kFontFace[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr int32_t kEmHeight = -16;
// "はい(Y)", "いいえ(N)" and "OK", the labels of a Japanese desktop.
constexpr char kYesLabel[] = "\x82\xCD\x82\xA2(Y)";
constexpr char kNoLabel[] = "\x82\xA2\x82\xA2\x82\xA6(N)";
constexpr char kOkLabel[] = "OK";

// Layout in pixels.
constexpr int kMargin = 20;    // around the text
constexpr int kStripPad = 12;  // inside the button strip
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonGap = 10;
constexpr int kMinWidth = 300;
constexpr int kScreenMargin = 40;  // a long text still leaves this much of the display free

// Colours, 0xAARRGGBB.
constexpr uint32_t kTextArea = 0xFFFFFFFF;
constexpr uint32_t kStrip = 0xFFF0F0F0;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kButtonFace = 0xFFE1E1E1;
constexpr uint32_t kFaceHover = 0xFFE5F1FB;
constexpr uint32_t kFacePressed = 0xFFCCE4F7;
constexpr uint32_t kBorder = 0xFFADADAD;
constexpr uint32_t kFocus = 0xFF0078D7;

// One line of the text as character codes, with its width in pixels. The width sums the advances
// of the glyphs the font has; a missing glyph adds nothing, just as Text leaves the pen where it
// is.
struct Line {
    std::vector<uint32_t> codes;
    int width = 0;
};

// The label is not owned and must outlive the button. The area stays empty until Open fills it:
// the size first, the position once the window's width is known.
struct Button {
    const char* label;
    BoxAnswer answer;
    SDL_Rect area{};
};

// Pixels are 0xAARRGGBB, row by row without padding, so a row is Width() * 4 bytes; Draw relies on
// this when it wraps them in a surface.
class Canvas {
public:
    Canvas(int w, int h) : mW(w), mH(h), mPixels(static_cast<size_t>(w) * h, kTextArea) {}
    int Width() const { return mW; }
    int Height() const { return mH; }
    uint32_t* Pixels() { return mPixels.data(); }

    void Fill(const SDL_Rect& r, uint32_t colour)
    {
        // Only the overlap with the canvas is filled: x -5 with width 20 fills columns 0 to 14.
        // The max with 0 below keeps a rectangle that ends left of the canvas from making a
        // backward range.
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.w, mW), y1 = std::min(r.y + r.h, mH);
        for (int y = y0; y < y1; ++y)
            std::fill(&mPixels[Index(x0, y)], &mPixels[Index(x0, y)] + std::max(x1 - x0, 0), colour);
    }

    // The border lies inside the rectangle, so the focused button's 2 pixel frame takes no more
    // room than the usual 1 pixel one.
    void Frame(const SDL_Rect& r, int thickness, uint32_t colour)
    {
        Fill(SDL_Rect{r.x, r.y, r.w, thickness}, colour);
        Fill(SDL_Rect{r.x, r.y + r.h - thickness, r.w, thickness}, colour);
        Fill(SDL_Rect{r.x, r.y, thickness, r.h}, colour);
        Fill(SDL_Rect{r.x + r.w - thickness, r.y, thickness, r.h}, colour);
    }

    // One line of text with its pen starting at x on the baseline y, anti-aliased over what is there.
    void Text(Font& font, const std::vector<uint32_t>& codes, int x, int y, uint32_t colour)
    {
        for (uint32_t code : codes) {
            std::shared_ptr<const GlyphBitmap> g = font.Glyph(code, GlyphStyle::Gray);
            // A character without a glyph is skipped and the pen stays, which agrees with the
            // widths from SplitLines and LineWidth.
            if (!g) continue;
            // originY counts upwards from the baseline: with the baseline at 30 and originY 12 the
            // glyph's top row is drawn at 18.
            const int gx = x + g->originX, gy = y - g->originY;
            for (int row = 0; row < g->height; ++row) {
                const int py = gy + row;
                if (py < 0 || py >= mH) continue;
                for (int col = 0; col < g->width; ++col) {
                    const int px = gx + col;
                    // Rows of the bitmap are pitch bytes apart, which need not equal the width.
                    const uint32_t cover = g->bits[static_cast<size_t>(row) * g->pitch + col];
                    if (px < 0 || px >= mW || cover == 0) continue;
                    uint32_t& d = mPixels[Index(px, py)];
                    // Mix computes 64 - cover in unsigned arithmetic, so a cover above 64 would
                    // wrap round; hence the cap.
                    d = Mix(d, colour, std::min<uint32_t>(cover, 64));
                }
            }
            x += g->advanceX;
        }
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * mW + x; }
    // Blends blue, green and red in 64ths and makes the result opaque. Cover 64 gives exactly the
    // upper colour; black over white at cover 32 gives 255 * 32 / 64 = 127 in each channel.
    static uint32_t Mix(uint32_t under, uint32_t over, uint32_t cover)
    {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
            out |= ((a * (64 - cover) + b * cover) / 64) << shift;
        }
        return out;
    }

    int mW, mH;
    std::vector<uint32_t> mPixels;
};

// Starts with one line, so an empty text still yields one empty line and the box keeps room for
// it. Carriage returns are dropped and line feeds split: "A\r\nB" gives two lines. Long lines are
// not wrapped.
std::vector<Line> SplitLines(Font& font, std::string_view sjis)
{
    std::vector<Line> lines(1);
    size_t pos = 0;
    uint32_t code = 0;
    while (NextSjisCode(sjis, pos, code)) {
        if (code == '\r') continue;
        if (code == '\n') {
            lines.emplace_back();
            continue;
        }
        // A tab becomes one space; there are no tab stops.
        if (code == '\t') code = ' ';
        lines.back().codes.push_back(code);
        // Measured in the same glyph style that Text draws, so that the width matches the painted
        // line.
        if (std::shared_ptr<const GlyphBitmap> g = font.Glyph(code, GlyphStyle::Gray))
            lines.back().width += g->advanceX;
    }
    return lines;
}

// Measures a label by the same rule as SplitLines, which lets Open size the button and Draw centre
// the label from one number.
int LineWidth(Font& font, const char* sjis)
{
    int width = 0;
    size_t pos = 0;
    uint32_t code = 0;
    while (NextSjisCode(sjis, pos, code)) {
        if (std::shared_ptr<const GlyphBitmap> g = font.Glyph(code, GlyphStyle::Gray)) width += g->advanceX;
    }
    return width;
}

std::vector<uint32_t> Codes(const char* sjis)
{
    std::vector<uint32_t> codes;
    size_t pos = 0;
    uint32_t code = 0;
    while (NextSjisCode(sjis, pos, code)) codes.push_back(code);
    return codes;
}

// By SDL's event numbering the range covers keyboard, text input and mouse events; touch is
// numbered apart and is tested by name. Run uses this to choose what to drop, so joystick and
// controller events are kept.
bool IsInput(uint32_t type)
{
    return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION) || type == SDL_FINGERDOWN || type == SDL_FINGERUP ||
           type == SDL_FINGERMOTION;
}

// The rectangle the box is centred on: the owner's client area, or a display when there is no
// owner to be seen.
SDL_Rect CentreArea(SDL_Window* parent)
{
    SDL_Rect area{0, 0, 0, 0};
    int display = 0;
    if (parent) {
        const Uint32 flags = SDL_GetWindowFlags(parent);
        // A minimised or hidden owner has no visible area to centre on, so only its display is
        // used. A failed display lookup is negative and becomes display 0.
        if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0) {
            SDL_GetWindowPosition(parent, &area.x, &area.y);
            SDL_GetWindowSize(parent, &area.w, &area.h);
            return area;
        }
        display = std::max(SDL_GetWindowDisplayIndex(parent), 0);
    }
    // The usable bounds leave out panels and docks; the full bounds are the fallback.
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
    return area;
}

// Keeps a reference to the font, which must outlive the box, and owns the SDL window. The button
// list must not be empty: the focus indexes it and the focus keys divide by its size.
class MessageBoxWindow {
public:
    MessageBoxWindow(Font& font, std::vector<Line> lines, std::vector<Button> buttons, BoxAnswer escape)
        : mFont(font), mLines(std::move(lines)), mButtons(std::move(buttons)), mEscape(escape)
    {
    }
    ~MessageBoxWindow()
    {
        if (mWindow) SDL_DestroyWindow(mWindow);
    }

    // Works in dependency order: button widths, then the window width, then the button positions
    // counted back from the right edge. False when the window cannot be made or the first painting
    // fails; the destructor then removes whatever window exists.
    bool Open(SDL_Window* parent, const std::string& captionUtf8)
    {
        const TextMetrics& m = mFont.Metrics();
        int textWidth = 0;
        for (const Line& l : mLines) textWidth = std::max(textWidth, l.width);
        int buttonsWidth = 0;
        for (Button& b : mButtons) {
            // 12 pixels on either side of the label, but at least the minimum: a label of 60 gives
            // 88, one of 80 gives 104.
            b.area.w = std::max(kButtonMinWidth, LineWidth(mFont, b.label) + 24);
            b.area.h = kButtonHeight;
            // The gap is added from the second button on, so two buttons of 88 take 88 + 10 + 88 =
            // 186.
            buttonsWidth += b.area.w + (buttonsWidth > 0 ? kButtonGap : 0);
        }
        const SDL_Rect centre = CentreArea(parent);
        SDL_Rect bounds{0, 0, 0, 0};
        const int display = parent ? std::max(SDL_GetWindowDisplayIndex(parent), 0) : 0;
        if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
        // The widest need wins: a text of 200 asks for 240 and two buttons of 88 ask for 210, so
        // the minimum of 300 applies.
        int w = std::max({textWidth + 2 * kMargin, buttonsWidth + 2 * kStripPad, kMinWidth});
        // When no display size could be read, bounds.w is 0 and the limit is left out; applied, it
        // would make the width negative.
        if (bounds.w > 2 * kScreenMargin) w = std::min(w, bounds.w - kScreenMargin);
        mTextTop = kMargin;
        // One margin above the text and one below. Two lines of height 20 put the strip at 80, and
        // the window becomes 80 + 28 + 24 = 132 high.
        mStripTop = kMargin * 2 + static_cast<int>(mLines.size()) * m.height;
        const int h = mStripTop + kButtonHeight + 2 * kStripPad;
        // The buttons sit at the right of the strip, the first leftmost.
        int x = w - kStripPad - buttonsWidth;
        for (Button& b : mButtons) {
            b.area.x = x;
            b.area.y = mStripTop + kStripPad;
            x += b.area.w + kButtonGap;
        }
        const int bx = centre.x + (centre.w - w) / 2, by = centre.y + (centre.h - h) / 2;
        // Created hidden, so that it is made modal for its owner and has its canvas before it
        // appears.
        mWindow = SDL_CreateWindow(captionUtf8.c_str(), bx, by, w, h, SDL_WINDOW_HIDDEN);
        if (!mWindow) return false;
        mId = SDL_GetWindowID(mWindow);
        if (parent) SDL_SetWindowModalFor(mWindow, parent);
        mCanvas = std::make_unique<Canvas>(w, h);
        SDL_ShowWindow(mWindow);
        SDL_RaiseWindow(mWindow);
        // Painting here, before the loop starts, lets a missing window surface fail Open instead
        // of leaving the user with a blank box to answer.
        return Draw();
    }

    // Runs until answered. Events for other windows are kept for the caller to hand back.
    BoxAnswer Run(std::vector<SDL_Event>& kept)
    {
        while (!mAnswered) {
            // Tested on each pass, and the wait below lasts at most 100 ms, so the request is
            // noticed even when no events arrive.
            if (TerminationRequested()) {
                // The process is asked to end: nobody may be there to answer.
                return mEscape;
            }
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, 100)) continue;
            // The box gets the event first. What it does not take is dropped if it is input and
            // otherwise kept in order of arrival.
            if (!Handle(e) && !IsInput(e.type)) kept.push_back(e);
        }
        return mAnswer;
    }

private:
    // True when the event was the box's.
    bool Handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.windowID != mId) return false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) Answer(mEscape);
            // Uncovered parts may have lost their contents, so the whole box is painted again.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) Draw();
            return true;
        case SDL_KEYDOWN:
            if (e.key.windowID != mId) return false;
            Key(e.key.keysym.sym, (e.key.keysym.mod & KMOD_SHIFT) != 0);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != mId) return false;
            SetHover(ButtonAt(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID != mId) return false;
            if (e.button.button == SDL_BUTTON_LEFT) {
                // A press only arms the button and gives it the focus; the answer waits for the
                // release. A press beside the buttons stores -1.
                mPressed = ButtonAt(e.button.x, e.button.y);
                if (mPressed >= 0) mFocus = mPressed;
                Draw();
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != mId) return false;
            if (e.button.button == SDL_BUTTON_LEFT) {
                const int at = ButtonAt(e.button.x, e.button.y);
                // The release must be over the button that was pressed, so dragging off it cancels
                // the click.
                if (at >= 0 && at == mPressed) Answer(mButtons[static_cast<size_t>(at)].answer);
                mPressed = -1;
                Draw();
            }
            return true;
        default:
            return false;
        }
    }

    void Key(SDL_Keycode key, bool shift)
    {
        const int count = static_cast<int>(mButtons.size());
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            // The focus is always a valid index: it starts at 0, and changes come from a hit
            // button or wrap round the count.
            Answer(mButtons[static_cast<size_t>(mFocus)].answer);
            break;
        case SDLK_ESCAPE:
            Answer(mEscape);
            break;
        case SDLK_y:
        case SDLK_n:
            // The answer is given only if a button offers it, so Y and N do nothing in an OK box.
            for (const Button& b : mButtons) {
                if (b.answer == (key == SDLK_y ? BoxAnswer::Yes : BoxAnswer::No)) Answer(b.answer);
            }
            break;
        case SDLK_LEFT:
            // Adding count keeps the left side of % from going negative: from 0 with two buttons,
            // (0 + 2 - 1) % 2 = 1, the last button.
            mFocus = (mFocus + count - 1) % count;
            Draw();
            break;
        case SDLK_RIGHT:
            mFocus = (mFocus + 1) % count;
            Draw();
            break;
        case SDLK_TAB:
            mFocus = (mFocus + (shift ? count - 1 : 1)) % count;
            Draw();
            break;
        default:
            break;
        }
    }

    // Only records the answer. The current handler finishes, possibly with one more redraw, and
    // Run stops at its next test.
    void Answer(BoxAnswer answer)
    {
        mAnswer = answer;
        mAnswered = true;
    }

    // The index of the button under the point, or -1. The right and bottom edges of an area lie
    // outside it.
    int ButtonAt(int x, int y) const
    {
        const SDL_Point p{x, y};
        for (size_t i = 0; i < mButtons.size(); ++i) {
            if (SDL_PointInRect(&p, &mButtons[i].area)) return static_cast<int>(i);
        }
        return -1;
    }

    void SetHover(int hover)
    {
        // Motion events come in quick succession; a redraw is needed only when the button under
        // the pointer changes.
        if (hover == mHover) return;
        mHover = hover;
        Draw();
    }

    bool Draw()
    {
        Canvas& c = *mCanvas;
        const TextMetrics& m = mFont.Metrics();
        // The backgrounds must be refilled before any text: glyph edges are blended over what is
        // there, and drawing them again over themselves would make them darker.
        c.Fill(SDL_Rect{0, 0, c.Width(), mStripTop}, kTextArea);
        c.Fill(SDL_Rect{0, mStripTop, c.Width(), c.Height() - mStripTop}, kStrip);
        for (size_t i = 0; i < mLines.size(); ++i) {
            // Text takes a baseline, hence the ascent: with height 20 and ascent 16, the second
            // line's baseline is 20 + 20 + 16 = 56.
            c.Text(mFont, mLines[i].codes, kMargin, mTextTop + static_cast<int>(i) * m.height + m.ascent, kInk);
        }
        for (size_t i = 0; i < mButtons.size(); ++i) {
            const Button& b = mButtons[i];
            const bool focused = static_cast<int>(i) == mFocus;
            const bool hover = static_cast<int>(i) == mHover;
            // Pressed takes precedence over hover.
            c.Fill(b.area, static_cast<int>(i) == mPressed ? kFacePressed : hover ? kFaceHover : kButtonFace);
            c.Frame(b.area, focused ? 2 : 1, focused || hover ? kFocus : kBorder);
            const int labelWidth = LineWidth(mFont, b.label);
            // Centres the line's full height, then goes down to the baseline: in a 28 pixel button
            // with height 20 and ascent 16 that is 4 + 16 = 20 below the top.
            const int baseline = b.area.y + (b.area.h - m.height) / 2 + m.ascent;
            c.Text(mFont, Codes(b.label), b.area.x + (b.area.w - labelWidth) / 2, baseline, kInk);
        }
        // This surface belongs to the window and must not be freed here. It is fetched on each
        // draw because SDL may replace it.
        SDL_Surface* target = SDL_GetWindowSurface(mWindow);
        if (!target) return false;
        // Wraps the canvas pixels without copying them, so the free below releases only the
        // wrapper. The blit converts to the window's own format.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(c.Pixels(), c.Width(), c.Height(), 32, c.Width() * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        if (!source) return false;
        const bool ok = SDL_BlitSurface(source, nullptr, target, nullptr) == 0 && SDL_UpdateWindowSurface(mWindow) == 0;
        SDL_FreeSurface(source);
        return ok;
    }

    Font& mFont;
    std::vector<Line> mLines;
    std::vector<Button> mButtons;
    // The answer for Escape, the close box and a termination request.
    BoxAnswer mEscape;
    SDL_Window* mWindow = nullptr;
    uint32_t mId = 0;
    std::unique_ptr<Canvas> mCanvas;
    int mTextTop = 0;
    int mStripTop = 0;
    int mFocus = 0;
    // Like mPressed, -1 for no button.
    int mHover = -1;
    int mPressed = -1;
    bool mAnswered = false;
    BoxAnswer mAnswer = BoxAnswer::Ok;
};

}  // namespace

// On false, answer is left unchanged. On success the call returns only after the box is answered
// or the process is asked to end.
bool ShowSdlMessageBox(SDL_Window* parent, const std::string& textSjis, const std::string& captionSjis,
                       BoxButtons buttons, BoxAnswer& answer)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    FontDesc desc;
    desc.faceName = kFontFace;
    desc.height = kEmHeight;
    std::shared_ptr<Font> font = Glyphs().OpenFont(desc);
    // A font without glyphs would show an empty box.
    if (!font || !font->Glyph('A', GlyphStyle::Gray)) return false;

    std::vector<Button> row;
    BoxAnswer escape = BoxAnswer::Ok;
    if (buttons == BoxButtons::YesNo) {
        row = {{kYesLabel, BoxAnswer::Yes, {}}, {kNoLabel, BoxAnswer::No, {}}};
        escape = BoxAnswer::No;
    } else {
        row = {{kOkLabel, BoxAnswer::Ok, {}}};
    }
    // The shared font pointer above lives until the end of this function and so outlasts the box
    // that refers to it.
    MessageBoxWindow box(*font, SplitLines(*font, textSjis), std::move(row), escape);
    if (!box.Open(parent, SjisToUtf8Lossy(captionSjis))) return false;
    std::vector<SDL_Event> kept;
    answer = box.Run(kept);
    // Pushed back only after the loop: done inside it, Run would fetch the same events again and
    // again.
    for (SDL_Event& e : kept) SDL_PushEvent(&e);
    return true;
}

}  // namespace platform
