#include <SDL.h>

#include "platform/Cursors.h"

namespace platform {
namespace {

class SdlCursor final : public Cursor {
public:
    SdlCursor(Cursors& owner, SDL_Cursor* cursor) : Cursor(owner), mCursor(cursor) {}
    // SDL falls back to its default cursor when the current one is freed; the base then hides it.
    ~SdlCursor() override { SDL_FreeCursor(mCursor); }
    SDL_Cursor* Handle() const { return mCursor; }

private:
    SDL_Cursor* mCursor;
};

// SDL's counterpart of each list entry; the arrow where SDL has none. The size cursor is the
// four-headed one, as on the system that had both.
SDL_SystemCursor ToSdl(SystemCursor id)
{
    switch (id) {
    case SystemCursor::Arrow:
        return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::AppStarting:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case SystemCursor::Help:
        return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Icon:
        return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::Size:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::UpArrow:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

class SdlCursors final : public Cursors {
public:
    std::unique_ptr<Cursor> CreateSystem(SystemCursor id) override
    {
        SDL_Cursor* c = SDL_CreateSystemCursor(ToSdl(id));
        // A desktop theme may lack one of the shapes; the arrow stands in.
        if (!c && ToSdl(id) != SDL_SYSTEM_CURSOR_ARROW) c = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (!c) return nullptr;
        return std::make_unique<SdlCursor>(*this, c);
    }

    std::unique_ptr<Cursor> CreateColour(const CursorImage& image) override
    {
        if (!image.IsValid()) return nullptr;
        // B,G,R,A bytes read as little-endian 32-bit values are 0xAARRGGBB. SDL copies the surface.
        SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, 0x00FF0000, 0x0000FF00,
                                                        0x000000FF, 0xFF000000);
        if (!surface) return nullptr;
        SDL_Cursor* c = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
        SDL_FreeSurface(surface);
        if (!c) return nullptr;
        return std::make_unique<SdlCursor>(*this, c);
    }

protected:
    void Apply(const Cursor* cursor) override
    {
        const auto* c = dynamic_cast<const SdlCursor*>(cursor);
        if (!c) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_SetCursor(c->Handle());
        SDL_ShowCursor(SDL_ENABLE);
    }
};

}  // namespace

std::unique_ptr<Cursors> CreateSdlCursors() { return std::make_unique<SdlCursors>(); }

}  // namespace platform
