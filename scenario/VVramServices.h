#pragma once
// What the layer compositor, its layers and its actions use of the game around them. The screen
// that owns a compositor (the scenario screen, the extras screen) fills one from its own services;
// tests fill one with fakes. Nothing is owned; every pointer that is set outlives the compositor.
// A null pointer means the service is not there: no images can be read, the frame tick is 0, no
// error is shown, no key skips, nothing is marked for presenting (and Draw copies the whole page),
// no plug-in is told. Main thread.
#include <functional>

class CDebugPlugin;
class CInput;
class CScreenSurface;
class CSpriteCache;
class IErrorReport;
class IFrameClock;

struct VVramServices {
    CSpriteCache* images = nullptr;
    IFrameClock* clock = nullptr;
    IErrorReport* errors = nullptr;
    CInput* input = nullptr;
    CScreenSurface* backBuffer = nullptr;  // its marks and dirty region
    CDebugPlugin* plugin = nullptr;
    // The setting NoneEffect: every transition, camera move and action step is skipped.
    std::function<bool()> noneEffect;

    int FrameTick() const;
    bool NoneEffect() const { return noneEffect && noneEffect(); }
};
