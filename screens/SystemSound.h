#pragma once
// The system sounds as screens and controls play them; the main window implements it (the sounds
// are the effect player's, switched by the setting SystemSE). Main thread.

class ISystemSound {
public:
    virtual ~ISystemSound() = default;
    // Plays system sound index: 0 cancel, 1 decide, 2 cursor. Other indices play nothing.
    virtual void PlaySysSE(int index) = 0;
};
