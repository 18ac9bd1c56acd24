#pragma once
// The base of a window inside a screen (the message window). It adds a timed opening and closing;
// while either runs the window's controls take no input, and after an opening they take it again
// one frame after the time has run out. The screen that made the window owns it and calls it.
#include <cstdint>

#include "screens/BaseGame.h"

class CDIBImage;

class CDIBBaseWnd : public CBaseGame {
public:
    CDIBBaseWnd(ScreenServices& services, CBaseGame* parent);

    // Runs the opening or closing (MoveOpenClose).
    void Move() override;

    // Starts opening; without animation the time is over at once (and the moving flag stays
    // clear, so nothing gives the controls their input back). The controls lose their input.
    virtual void Open(bool animate);
    // Starts closing, as Open.
    virtual void Close(bool animate);
    // Draws the window whole into target; nothing in the base.
    virtual void Blt(CDIBImage* target);
    // One frame of the opening or closing.
    virtual void MoveOpenClose();
    // Opened last (true) or closed last.
    virtual bool IsOpen();
    // An opening or closing is running.
    virtual bool IsMoveOpenClose();

protected:
    uint8_t mMoving = 0;
    int32_t mElapsed = 0;   // milliseconds since Open or Close
    int32_t mDuration = 0;  // length of an opening or closing in milliseconds; the window sets it
    uint8_t mOpening = 0;
};
