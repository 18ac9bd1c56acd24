/*
 * Plays a script of timed input by frame number. Load splits the events into wheel turns and all
 * other changes, each list with its own cursor; Read advances the frame count, applies the changes
 * now due and fills the caller's state from what is held. Wheel turns bypass that state and go to
 * the event loop as messages, one frame ahead.
 */
#include "platform/headless/scripted_input.h"

#include <algorithm>

#include "platform/Messages.h"

namespace platform {

void ScriptedInput::Load(std::vector<Event> events)
{
    // Stable, because a key down and up in the same frame must apply in the order given.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    mChanges.clear();
    mWheels.clear();
    for (const Event& e : events) {
        (e.kind == Event::Kind::Wheel ? mWheels : mChanges).push_back(e);
    }
    mNextChange = 0;
    mNextWheel = 0;
    PostWheels();
}

void ScriptedInput::SetPointer(int x, int y)
{
    mPointer = PointerMode::Picture;
    mX = x;
    mY = y;
}

void ScriptedInput::SetPointerClient(int x, int y)
{
    mPointer = PointerMode::Client;
    mX = x;
    mY = y;
}

void ScriptedInput::Apply(const Event& e)
{
    switch (e.kind) {
    case Event::Kind::KeyDown:
        mHeld[e.key] = true;
        break;
    case Event::Kind::KeyUp:
        mHeld[e.key] = false;
        break;
    case Event::Kind::Pointer:
        SetPointer(e.x, e.y);
        break;
    case Event::Kind::Leave:
        if (mPointer == PointerMode::Client) {
            // Keep the place in picture terms, as the window maps it now.
            mWindow.ClientToPicture(mX, mY);
        }
        mPointer = PointerMode::Outside;
        break;
    case Event::Kind::Wheel:
        break;
    }
}

void ScriptedInput::PostWheels()
{
    // After two Reads this posts the turns of frame 3 and earlier; the cursor keeps a turn from
    // being posted twice.
    for (; mNextWheel < mWheels.size() && mWheels[mNextWheel].frame <= mFrames + 1; ++mNextWheel) {
        const Event& e = mWheels[mNextWheel];
        // The message carries the pointer in screen coordinates (a picture position is taken as
        // the client position, which it is in a window); the key state word stays 0, as the SDL
        // window sends it.
        const int x = mX, y = mY;
        Rect outer = mWindow.GetOuterRect();
        Rect frame = mWindow.GetFrameExtents();
        // The casts through 16 bits keep the sign within the high word: -120 becomes 0xFF880000.
        uintptr_t w = static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(e.distance))) << 16;
        mEvents.Post(msg::MouseWheel, w, PackPoint(outer.left + frame.left + x, outer.top + frame.top + y));
    }
}

void ScriptedInput::Read(InputState& out)
{
    ++mFrames;
    for (; mNextChange < mChanges.size() && mChanges[mNextChange].frame <= mFrames; ++mNextChange) {
        Apply(mChanges[mNextChange]);
    }

    out = InputState{};
    out.down = mHeld;
    // The general code stays down while either side is held, so releasing one of two Shift keys
    // does not release Shift.
    out.down[key::Shift] = mHeld[key::Shift] || mHeld[key::LShift] || mHeld[key::RShift];
    out.down[key::Control] = mHeld[key::Control] || mHeld[key::LControl] || mHeld[key::RControl];
    out.down[key::Menu] = mHeld[key::Menu] || mHeld[key::LMenu] || mHeld[key::RMenu];
    out.x = mX;
    out.y = mY;
    if (mPointer == PointerMode::Client) mWindow.ClientToPicture(out.x, out.y);
    out.pointerInWindow = mPointer != PointerMode::Outside;

    PostWheels();
}

}  // namespace platform
