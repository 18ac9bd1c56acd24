#pragma once
// What the message window asks of the scenario screen that owns it: the parts of its buttons and
// choices that need the game being played (its page picture, its save and its start block). The
// scenario screen implements it and hands it to the window; without one those parts do nothing
// (quick save and load stay unavailable). Main thread.
#include <cstdint>
#include <memory>

class CDIBBaseScreen;

class IMesWndHost {
public:
    virtual ~IMesWndHost() = default;
    // The save thumbnail from the picture of the shown layer page (before the save screen opens).
    virtual void MakeSaveThumbnail() = 0;
    // The save thumbnail as above, then the game saved into slot 0; false when it was not saved.
    virtual bool QuickSave() = 0;
    // Slot 0 holds a save that can be loaded.
    virtual bool IsQuickLoadable() = 0;
    // A new scenario screen, initialised to resume the game in slot 0; null when it cannot be made
    // or initialised.
    virtual std::unique_ptr<CDIBBaseScreen> MakeQuickLoadScreen() = 0;
    // The music named by the scenario screen's start block ("" for none), and whether the named
    // music is the one playing: a scene replay returns to its caller with it.
    virtual const char* GetStartMusic() = 0;
    virtual bool IsMusicPlaying(const char* name) = 0;
    // A choice wrote value into integer variable index (the debugger plug-in hears of it).
    virtual void OnUpdateValue(int32_t index, int32_t value) = 0;
};
