#pragma once
// The player's system settings that screens and the screen stack follow; the main window
// implements it from "Novel.ini". Main thread.

class IGameOptions {
public:
    virtual ~IGameOptions() = default;
    // NoneEffect: every screen transition ends at once.
    virtual bool GetNoneEffect() const = 0;
};
