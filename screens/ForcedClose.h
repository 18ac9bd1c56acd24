#pragma once
// The end of the game when a screen cannot go on (a screen it needs cannot be made): the main
// window sets its forced-close flag and closes without the question. Main thread.

class IForcedClose {
public:
    virtual ~IForcedClose() = default;
    virtual void PostQuit() = 0;
};
