#pragma once
// Ending the game from below the application: the main window implements it. Main thread.

class IGameClose {
public:
    virtual ~IGameClose() = default;
    // Sets the forced-close flag and posts the close request, so the window closes without the
    // quit question (a screen or a scenario that cannot go on).
    virtual void PostQuit() = 0;
};
