#pragma once
// Keyboard and mouse as per-frame states, the player's input mode, the mouse wheel and hit maps.
// The frame function polls once per frame; screens, controls and scenario commands then read what
// each key did in that poll, mostly through key tables. One object, owned by the main window.
// Main thread.
//
// Input is dead (cleared at every poll) while the window is inactive and for 500 ms after
// Initialize and after each activation, so the click that activates the window does not reach the
// game.
//
// Hit maps are 800x600 8-bit bitmaps in the DATA source whose pixel values (palette indices) name
// the regions of a screen.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/KeyCodes.h"

class CFileJoin;
namespace platform {
class Window;
}

// One element of a key table; a table ends with key 0.
struct KeyTblEntry {
    uint8_t key;
    int32_t test;  // KEYTEST_*
};

enum : int32_t {
    KEYTEST_PRESSED = 1,
    KEYTEST_DOWN = 2,
    KEYTEST_PUSHED = 3,
    KEYTEST_RELEASED = 4,
    KEYTEST_REPEAT = 5,
};

enum : int {
    INPUTMODE_KEYBOARD = 0,
    INPUTMODE_MOUSE = 1,
};

class CInput {
public:
    struct KeyState {
        bool down = false;        // held now
        bool pressed = false;     // went down in this poll
        bool repeat = false;      // a repeat pulse: the poll that pressed it, then every 100 ms after 500 ms
        uint32_t nextRepeat = 0;  // clock time of the next pulse; 0 while up
        bool pushed = false;      // down now and up at the previous poll
        bool released = false;    // up now and down at the previous poll
    };

    struct Wheel {
        uint16_t keys = 0;     // the key state word of the message
        int16_t distance = 0;  // 120 a notch, positive away from the player
        int x = 0;             // screen coordinates
        int y = 0;
    };

    static constexpr int kHitMapSlots = 256;
    static constexpr int kHitMapWidth = platform::kPictureWidth;
    static constexpr int kHitMapHeight = platform::kPictureHeight;
    // Bytes of the file before the pixels: file header, information header, 256-entry palette.
    static constexpr uint32_t kHitMapPixelOffset = 14 + 40 + 256 * 4;
    // Time input stays dead after Initialize and after an activation.
    static constexpr uint32_t kDeadTimeMs = 500;

    CInput();
    virtual ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    // Input is read from platform::Get().input and timed by platform::Get().clock.
    bool Initialize(platform::Window* window, CFileJoin* data);
    void Release();

    void Poll();
    // Clears this poll's key states and both wheel records (not the previous poll's states).
    void Clear();
    // The main window's wheel message: shown by the next poll, for that poll only.
    void OnMouseWheel(uint16_t keys, int16_t distance, platform::Point screenPoint);

    bool CheckKey(const KeyTblEntry& entry) const;
    // True when any entry before the terminating key 0 tests true.
    bool CheckKeyTbl(const KeyTblEntry* table) const;

    // Loads a hit map unless one of that name is loaded. False for an empty name, a member that
    // cannot be read or is not an 800x600 8-bit bitmap, or when every slot is taken.
    bool ReadHitMap(const char* name);
    // The region under (x, y) in the named map, 0..255, or -1 outside the picture or when the map
    // cannot be read. Every other loaded map is freed.
    int GetHitMapNo(const char* name, int x, int y);
    // The same at the mouse position of the last poll.
    int GetHitMapNo(const char* name);

    const KeyState& GetKey(uint8_t code) const { return mKey[code]; }
    const KeyState& GetPrevKey(uint8_t code) const { return mPrevKey[code]; }
    int GetMouseX() const { return mMouseX; }
    int GetMouseY() const { return mMouseY; }
    const Wheel& GetWheel() const { return mWheel; }
    bool IsMouseActive() const { return mMouseActive; }
    bool IsKeyboardActive() const { return mKeyboardActive; }
    int GetInputMode() const { return mInputMode; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    uint32_t GetActivateTime() const { return mActivateTime; }
    void SetActivateTime(uint32_t ms) { mActivateTime = ms; }
    bool IsHitMapLoaded(const char* name) const;

private:
    struct HitMap {
        std::unique_ptr<uint8_t[]> pixels;  // 800x600, top row first; null: slot free
        std::string name;
    };

    int FindHitMap(const std::string& name) const;
    void SwapButtons();

    platform::Window* mWindow = nullptr;
    bool mActive = false;
    uint32_t mActivateTime = 0;
    CFileJoin* mData = nullptr;
    KeyState mKey[platform::key::Count];
    KeyState mPrevKey[platform::key::Count];
    bool mSwapButtons = false;
    int mMouseX = 0;
    int mMouseY = 0;
    Wheel mWheel;
    Wheel mPendingWheel;
    bool mMouseActive = false;
    bool mKeyboardActive = false;
    HitMap mHitMap[kHitMapSlots];
    int mInputMode = INPUTMODE_KEYBOARD;
};
