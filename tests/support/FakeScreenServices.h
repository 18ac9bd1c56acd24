#pragma once
// Screen services without a main window, for tests of screens, windows, controls and the screen
// stack. A test install (GameInstall: the headless platform, the six data sources as folders and a
// first scenario) carries the real image cache, input, back buffer, game state and screen stack;
// recorders stand in for what the main window itself provides (error boxes, the frame clock,
// system sounds, the cursor, the options, the end of the game). The headless window is created, so the back buffer
// presents into it, and the random generator is seeded as the game's start-up seeds it. The factory starts empty: a
// test registers the kinds it needs.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/DataSources.h"
#include "base/DebugPlugin.h"
#include "base/ErrorReport.h"
#include "base/FileJoin.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "screens/CursorSelect.h"
#include "screens/GameClose.h"
#include "screens/GameOptions.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SystemSound.h"
#include "support/GameInstall.h"

namespace fake_services {

// Keeps every error text shown, in order.
class RecordingErrors : public IErrorReport {
public:
    void ShowError(const char* text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A frame tick the test sets (one frame period unless told), and a count of the resets.
class SteppedClock : public IFrameClock {
public:
    int GetFrameTick() const override { return tick; }
    void ResetLossTime() override { ++resets; }
    int tick = 30;
    int resets = 0;
};

// The six sources of the install, opened as folders.
class FolderSources : public IDataSources {
public:
    explicit FolderSources(const std::string& installFolder);
    CFileJoin* GetFileJoin(DataSourceId id) const override;

private:
    std::array<std::unique_ptr<CFileJoin>, DS_COUNT> mSources;
};

// Keeps the index of every system sound played, in order.
class RecordingSound : public ISystemSound {
public:
    void PlaySysSE(int index) override { played.push_back(index); }
    std::vector<int> played;
};

// Keeps every cursor chosen, in order, and every entry of the cursor table set.
class RecordingCursor : public ICursorSelect {
public:
    struct Entry {
        int index;
        std::string fileName;  // empty for the system-list form
        int listIndex;         // -1 for the file form
    };
    void ChangeCursor(int index) override { chosen.push_back(index); }
    bool SetCursorList(int index, const char* fileName) override
    {
        entries.push_back(Entry{index, fileName, -1});
        return true;
    }
    bool SetCursorListSystem(int index, int listIndex) override
    {
        entries.push_back(Entry{index, "", listIndex});
        return true;
    }
    std::vector<int> chosen;
    std::vector<Entry> entries;
};

// Counts the requests to end the game.
class RecordingClose : public IGameClose {
public:
    void PostQuit() override { ++quits; }
    int quits = 0;
};

class FixedOptions : public IGameOptions {
public:
    bool GetNoneEffect() const override { return noneEffect; }
    bool noneEffect = false;
};

class FakeScreenServices {
public:
    FakeScreenServices();
    ~FakeScreenServices();
    FakeScreenServices(const FakeScreenServices&) = delete;
    FakeScreenServices& operator=(const FakeScreenServices&) = delete;

    GameInstall install;
    RecordingErrors errors;
    SteppedClock clock;
    FolderSources sources;
    CSpriteCache images;
    CInput input;
    CScreenSurface backBuffer;
    RecordingSound sound;
    RecordingCursor cursor;
    FixedOptions options;
    CScreenFactory factory;
    ScreenSetups setups;
    CSaveData game;
    RecordingClose close;
    // Not loaded unless a test loads it.
    CDebugPlugin debug;
    ScreenServices services;
    // Made for services; not initialised (its Initialize reads the first scenario).
    CRootFlow flow;
};

}  // namespace fake_services
