#pragma once
// The screen manager: owns the current screen and the suspended ones, and runs screen changes.
// This is its frame-facing side; the screens themselves and their changes build on it.

class CRootFlow {
public:
    CRootFlow();
    virtual ~CRootFlow();

    // Prepares the manager. False when the game cannot start.
    bool Initialize();
    void Release();

    // Once per frame: moves the current screen or the running change.
    void Move();
    // Once per frame: draws the current picture.
    void Draw();

    // The game has a screen to show. Without one a close ends the game at once, without asking.
    bool HasCurrentScreen() const { return mHasScreen; }

    // Makes the first screen current. Until the game's own screens exist the first screen is an
    // empty picture.
    void ChangeToFirstScreen() { mHasScreen = true; }
    // Changes to no screen: the game has ended itself.
    void ChangeToNoScreen() { mHasScreen = false; }

private:
    bool mHasScreen = false;
};
