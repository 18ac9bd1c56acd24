#pragma once
// Screen services over the fuzz install, for the targets that run controls and screens: the real
// data sources, image cache, input, back buffer and game state, and stand-ins that drop what the
// main window would show or play (error boxes, system sounds, the cursor). Made once per process.
#include <array>
#include <memory>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/FileJoin.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "screens/CursorSelect.h"
#include "screens/GameOptions.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SystemSound.h"

class CDIBBaseScreen;

namespace fuzz {

// The six sources of the fuzz install, opened as folders.
class FolderSources : public IDataSources {
public:
    FolderSources();
    CFileJoin* GetFileJoin(DataSourceId id) const override;

private:
    std::array<std::unique_ptr<CFileJoin>, DS_COUNT> mSources;
};

class Services {
public:
    static Services& Get();

    // A frame of input as the game polls it: the driven clock moves one frame on.
    void Poll();
    // Frames of a screen as the main loop runs them, 30 ms each: input, move, focus, update, and
    // the screen drawn into the back buffer.
    void RunFrames(CDIBBaseScreen& screen, int frames);

    class QuietErrors : public IErrorReport {
    public:
        void ShowError(const char*) override {}
    };
    class FixedClock : public IFrameClock {
    public:
        int GetFrameTick() const override { return kFramePeriodMs; }
        void ResetLossTime() override {}
    };
    class QuietSound : public ISystemSound {
    public:
        void PlaySysSE(int) override {}
    };
    class QuietCursor : public ICursorSelect {
    public:
        void ChangeCursor(int) override {}
        bool SetCursorList(int, const char*) override { return false; }
        bool SetCursorListSystem(int, int) override { return false; }
    };
    class FixedOptions : public IGameOptions {
    public:
        bool GetNoneEffect() const override { return false; }
    };

    QuietErrors errors;
    FixedClock clock;
    FolderSources sources;
    CSpriteCache images;
    CInput input;
    CScreenSurface backBuffer;
    QuietSound sound;
    QuietCursor cursor;
    FixedOptions options;
    CScreenFactory factory;
    ScreenSetups setups;
    CSaveData game;
    ScreenServices services;
    CRootFlow flow;

private:
    Services();
};

}  // namespace fuzz
