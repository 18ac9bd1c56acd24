#pragma once
// The headless input device: keys and the pointer come from a script of timed changes (what a
// player did, frame by frame) or from a test that sets them directly. A frame here is one Read,
// counted from 1, and the engine reads once per frame. Main thread.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace platform {

class ScriptedInput final : public InputDevice {
public:
    struct Event {
        enum class Kind {
            KeyDown,  // key
            KeyUp,    // key
            Pointer,  // the pointer moves over the window, to picture position x, y
            Leave,    // the pointer leaves the window (its last position is kept)
            Wheel,    // the wheel turns by distance (120 a notch; positive away from the player)
        };
        uint32_t frame = 1;  // the Read that first sees the change
        Kind kind = Kind::KeyDown;
        uint8_t key = 0;
        int x = 0;
        int y = 0;
        int distance = 0;
    };

    ScriptedInput(EventLoop& events, const Window& window) : mEvents(events), mWindow(window) {}

    void Read(InputState& out) override;
    bool ButtonsSwapped() const override { return mSwapped; }

    // Replaces the script. Events apply in frame order, those of one frame in the order given.
    // A wheel turn is posted as msg::MouseWheel right after the Read of the frame before its own
    // (at once for the next frame), so the main window has handed it to the engine when its
    // frame's poll runs. Frames already read are not replayed: their events apply at the next Read.
    void Load(std::vector<Event> events);

    // Direct control for tests; the next Read sees it.
    void SetKey(uint8_t code, bool down) { mHeld[code] = down; }
    void SetPointer(int x, int y);
    // Client coordinates of the window, mapped to the picture through the window at every Read
    // (so a switch to full screen moves the picture under a pointer that stays still).
    void SetPointerClient(int x, int y);
    void SetPointerOutside() { mPointer = PointerMode::Outside; }
    void SetButtonsSwapped(bool swapped) { mSwapped = swapped; }

    uint32_t FramesRead() const { return mFrames; }

private:
    enum class PointerMode { Picture, Client, Outside };

    void Apply(const Event& e);
    void PostWheels();

    EventLoop& mEvents;
    const Window& mWindow;
    std::array<bool, key::Count> mHeld{};
    PointerMode mPointer = PointerMode::Picture;
    int mX = 0;  // picture or client coordinates, as mPointer says
    int mY = 0;
    bool mSwapped = false;
    uint32_t mFrames = 0;
    std::vector<Event> mChanges;  // keys and pointer, in frame order
    std::vector<Event> mWheels;   // in frame order
    size_t mNextChange = 0;
    size_t mNextWheel = 0;
};

}  // namespace platform
