#pragma once
// What screens, windows inside them, controls and the screen stack use of the game around them.
// The application fills one at start-up with itself and its services and hands it to the screen
// stack and the screens it makes; a screen keeps it, and its controls and windows reach it through
// their owner. Tests fill one with fakes (tests/support/). Every pointer is set before the first
// screen is made and stays valid while any screen lives; none is owned.
class CDebugPlugin;
class CRootFlow;
class CSaveData;
class CScreenFactory;
class CScreenSurface;
class CSpriteCache;
class CInput;
class CVideoPlayer;
class ICursorSelect;
class IDataSources;
class IDisplayMode;
class IEffectPlayer;
class IErrorReport;
class IFrameClock;
class IGameClose;
class IGameOptions;
class IMusicPlayer;
class ISystemSound;
class IVoicePlayer;
struct ScreenSetups;

struct ScreenServices {
    IErrorReport* errors = nullptr;
    IFrameClock* clock = nullptr;
    IDataSources* sources = nullptr;
    CSpriteCache* images = nullptr;
    CInput* input = nullptr;
    CScreenSurface* backBuffer = nullptr;
    CRootFlow* flow = nullptr;  // the screen stack that holds the screens
    ISystemSound* sound = nullptr;
    ICursorSelect* cursor = nullptr;
    IGameOptions* options = nullptr;
    CScreenFactory* factory = nullptr;
    CSaveData* game = nullptr;
    ScreenSetups* setups = nullptr;
    CVideoPlayer* video = nullptr;    // the full-screen movie player
    IVoicePlayer* voice = nullptr;    // none: no voice is played
    CDebugPlugin* debug = nullptr;    // the debugger plug-in, loaded or not
    IGameClose* close = nullptr;      // none: a screen that cannot go on stays where it is
    IDisplayMode* display = nullptr;  // window or full screen
    // The other players; none: nothing of that kind is played or changed.
    IMusicPlayer* music = nullptr;
    IEffectPlayer* effects = nullptr;
};
