#include "platform/Cursors.h"

#include <array>

namespace platform {
namespace {

// IDC_* values, in the order of the system cursor list.
constexpr std::array<uint32_t, kSystemCursorCount> kSystemIds = {
    32512,  // IDC_ARROW
    32514,  // IDC_WAIT
    32650,  // IDC_APPSTARTING
    32651,  // IDC_HELP
    32515,  // IDC_CROSS
    32649,  // IDC_HAND
    32513,  // IDC_IBEAM
    32641,  // IDC_ICON
    32648,  // IDC_NO
    32640,  // IDC_SIZE
    32646,  // IDC_SIZEALL
    32643,  // IDC_SIZENESW
    32645,  // IDC_SIZENS
    32642,  // IDC_SIZENWSE
    32644,  // IDC_SIZEWE
    32516,  // IDC_UPARROW
};

// Cursor pictures on the system this was made for are at most 256 pixels on a side.
constexpr int kMaxSide = 256;

}  // namespace

uint32_t SystemCursorId(SystemCursor cursor) { return kSystemIds[static_cast<size_t>(cursor)]; }

std::optional<SystemCursor> SystemCursorFromId(uint32_t id)
{
    for (size_t i = 0; i < kSystemIds.size(); ++i) {
        if (kSystemIds[i] == id) return static_cast<SystemCursor>(i);
    }
    return std::nullopt;
}

std::optional<SystemCursor> SystemCursorFromIndex(int index)
{
    if (index < 0 || index >= kSystemCursorCount) return std::nullopt;
    return static_cast<SystemCursor>(index);
}

bool CursorImage::IsValid() const
{
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide && hotX >= 0 && hotX < width &&
           hotY >= 0 && hotY < height && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

Cursor::~Cursor() { mOwner.Released(this); }

void Cursors::Show(const Cursor* cursor)
{
    mShown = cursor;
    Apply(cursor);
}

void Cursors::Released(const Cursor* cursor)
{
    if (cursor != nullptr && mShown == cursor) Show(nullptr);
}

}  // namespace platform
