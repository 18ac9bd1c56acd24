#pragma once
// The game's main window: creates and owns every long-lived service, runs the frame function,
// asks before closing and releases everything in a fixed order. The layers below reach it only
// through the narrow services it implements (error boxes, the frame clock, the data sources, system
// sounds, the cursor, the options) and the screen services it fills and hands to the screen stack.
#include <array>
#include <cstdint>
#include <memory>

#include "base/DataSources.h"
#include "base/DebugPlugin.h"
#include "base/ErrorReport.h"
#include "base/FileJoin.h"
#include "base/FrameClock.h"
#include "frame/AppBaseWindow.h"
#include "frame/SaveSoundPlayers.h"
#include "media/BGMBuffer.h"
#include "media/BGMFlowMusic.h"
#include "media/DSound.h"
#include "media/SEBuffer.h"
#include "media/SystemSE.h"
#include "media/VideoOutput.h"
#include "media/VideoPlayer.h"
#include "media/VoiceBuffer.h"
#include "platform/Cursors.h"
#include "platform/WavWriter.h"
#include "screens/BGMBufferPlayer.h"
#include "screens/CursorSelect.h"
#include "screens/DisplayMode.h"
#include "screens/GameClose.h"
#include "screens/GameOptions.h"
#include "screens/SEBufferPlayer.h"
#include "screens/ScreenFactory.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SystemSound.h"
#include "screens/VoiceBufferPlayer.h"

class CRootFlow;
class CScreenSurface;
class CInput;
class CSpriteCache;
class CSaveData;
class CDIBBaseScreen;

class CMainWindow : public CAppBaseWindow,
                    public IErrorReport,
                    public IFrameClock,
                    public IDataSources,
                    public ISystemSound,
                    public ICursorSelect,
                    public IGameOptions,
                    public IGameClose,
                    public IVideoOutput,
                    public IDisplayMode {
public:
    CMainWindow();
    ~CMainWindow() override;

    // Start-up: everything the game needs, in its fixed order.
    bool Create();
    void StartGame();
    void EndGame();
    // Closes the window without the question (a screen that cannot go on).
    void PostQuit() override;
    void ReadSystemIni();
    void WriteSystemIni();
    void PlaySysSE(int index) override;

    // The frame function and its clock.
    void OnIdle();
    void PauseGame(bool pause);
    void ResetLossTime() override;

    // Display modes and activation.
    intptr_t SetDisplayMode(uintptr_t mode, intptr_t unused);
    void ChangeActivate(bool active);

    // The cursor table. Entries 0..255; other indices are ignored. Sources are a cursor file of the
    // DATA source, a system cursor id, or an index 0..15 of the system cursor list.
    static constexpr int kCursorCount = 256;
    std::unique_ptr<platform::Cursor> ReadCursor(const char* fileName);
    std::unique_ptr<platform::Cursor> ReadCursor(uint32_t systemId);
    bool SetCursorList(int index, const char* fileName) override;
    bool SetCursorListId(int index, uint32_t systemId);
    bool SetCursorListSystem(int index, int listIndex) override;
    void ChangeCursor(int index) override;
    intptr_t OnSetCursor(uintptr_t wParam, intptr_t lParam) override;
    int GetCurrentCursor() const { return mCurrentCursor; }

    // An error box with the game title as caption, out of full screen while it is up. Texts are
    // Shift-JIS.
    void ShowError(const char* text) override;

    // The main window's private messages. kMsgSetDisplayMode: SetDisplayMode (wParam 1 full screen,
    // else a window), returning its result. kMsgShowCursor: shows the cursor in wParam at once
    // (sent, never posted, so that a later change cannot free it first).
    static constexpr uint32_t kMsgSetDisplayMode = 0x600;
    static constexpr uint32_t kMsgShowCursor = 0x601;
    intptr_t WndProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnClose() override;
    intptr_t OnDestroy() override;
    intptr_t OnPaint(uintptr_t wParam) override;
    intptr_t OnEraseBkGnd(uintptr_t wParam) override;
    intptr_t OnMove(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnSysCommand(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnSysChar(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnActivate(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnActivateApp(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnMouseWheel(uintptr_t wParam, intptr_t lParam) override;
    // The process was asked to end (wParam: the signal, 0 for the window system).
    intptr_t OnTerminate(uintptr_t signal);

    int GetFrameTick() const override { return mFrameTick; }
    bool IsFullScreen() const override { return mFullScreen; }
    // The option screen's switch: message 0x600, handled before this returns.
    void SendDisplayMode(bool fullScreen) override { SendMsg(0x600, fullScreen ? 1 : 0, 0); }
    bool IsForcedClose() const { return mForcedClose; }
    // The screen manager or the first screen could not be made: the game closes at once and ends
    // with the failed start's exit code.
    bool IsStartFailed() const { return mStartFailed; }
    bool IsPaused() const { return mPaused; }
    bool IsRunning() const { return mRunning; }
    bool GetNoneEffect() const override { return mNoneEffect; }
    bool GetNonePause() const { return mNonePause; }
    bool GetAltAndEnter() const { return mAltAndEnter; }
    bool GetSystemSE() const { return mSystemSE; }
    int GetFrameSpeed() const { return mFrameSpeed; }
    // The music player plays quieter; the back buffer gets AlphaFlip when it is made.
    bool GetBGMSmallVolume() const { return mBGMSmallVolume; }
    bool GetAlphaFlip() const { return mAlphaFlip; }
    CFileJoin* GetFileJoin(DataSourceId id) const override
    {
        return id >= 0 && id < DS_COUNT ? mpFileJoin[id].get() : nullptr;
    }
    CRootFlow* GetRootFlow() const { return mpRootFlow.get(); }
    CScreenSurface* GetScreenSurface() const { return mpScreenSurface.get(); }
    CInput* GetInput() const { return mpInput.get(); }
    CSpriteCache* GetSpriteCache() const { return mpSpriteCache.get(); }
    CSaveData* GetSaveData() const { return mpSaveData.get(); }
    // What the screens are handed: this window and its services.
    ScreenServices& GetScreenServices() { return mScreenServices; }
    CScreenFactory& GetScreenFactory() { return mScreenFactory; }
    CDebugPlugin& GetDebugPlugin() { return mDebugPlugin; }
    const platform::Rect& GetWindowRect() const { return mWindowRect; }
    // Frames that were polled, moved and drawn since start-up (headless runs and tests).
    uint32_t GetFramesRun() const { return mFramesRun; }

    // Sound and video. The device is null when it could not be made (the players then play
    // nothing); the players exist from start-up to shut-down.
    CDSound* GetDSound() const { return mpDSound.get(); }
    CSEBuffer* GetSEBuffer() const { return mpSEBuffer.get(); }
    CBGMBuffer* GetBGMBuffer() const { return mpBGMBuffer.get(); }
    CVoiceBuffer* GetVoiceBuffer() const { return mpVoiceBuffer.get(); }
    CVideoPlayer* GetVideoPlayer() const { return mpVideoPlayer.get(); }
    // The effect id of system sound index 0..2 (0: not read).
    int GetSystemSoundId(int index) const { return mSystemSound.GetId(index); }
    // The full-screen movie's frames, over the whole client area.
    void PresentVideoFrame(const CDIBImage& picture) override;

private:
    bool ProbeDisplay();
    void FailStart();
    // Runs the screens' setup readers and makes the first screen (the title, or the scenario that
    // game --start names); null when it cannot be made.
    std::unique_ptr<CDIBBaseScreen> GetStartGameScreen();
    // Deletes the game state and the services in their fixed order (what exists of them).
    void DeleteServices();
    // Sleeps until 30 ms after the frame's start; posted and paint messages end the sleep early.
    void WaitForNextFrame();
    struct CursorEntry {
        std::unique_ptr<platform::Cursor> cursor;
        bool system = true;
        uint32_t systemId = 0;
        char fileName[64] = {};
    };
    bool StoreCursor(int index, std::unique_ptr<platform::Cursor> cursor, bool system, uint32_t systemId,
                     const char* fileName);
    void ShowCursorNow(const platform::Cursor* cursor);
    intptr_t OnShowCursor(uintptr_t wParam);
    void InitCursors();
    void ForgetCursors();
    // The mouse of the last poll lies outside the 800x600 picture.
    bool MouseOutsidePicture() const;
    // Pauses or resumes the players when the window loses or gains the focus.
    void PauseServices(bool pause);
    // The sound device, the effect, music and voice players, the movie player and the movie images
    // of the image cache, in this order (steps 11 to 15 of Create). False when a player cannot be
    // made; a sound device that cannot be made leaves the players without one.
    bool CreateMediaServices();
    // Deletes them newest first, the device last; then the sound dump is complete.
    void DeleteMediaServices();
    // Once a frame, before the screens move: the device mixes up to now, then the players move.
    void MoveMediaServices(int tick);
    // The device mixes up to now. After every wait of the frame loop too, so that what happens
    // before the next frame (a message, a pause) is heard from the moment it happens.
    void PumpSound();
    // The game's pause: effects, music, voices, the movie, in this order.
    void PausePlayers(bool pause);
    // The focus's pause: the movie, music, effects, voices, in this order.
    void PausePlayersOnActivation(bool pause);
    // While a full-screen movie plays, the movie player shows the frame instead of the back buffer:
    // true when it did.
    bool DrawMovie();
    // The movie's picture whole, for a repaint while a movie plays: true when it did.
    bool PaintMovie();
    // The movie paces the frame loop (image mode, playing on): no wait for the frame period.
    bool MovieSetsFrameRate() const;
    void ReadWindowPos(int& x, int& y);

    bool mFullScreen = false;
    int mDisplayState = 255;  // 255 not yet set, 0 window, 1 full screen
    bool mWindowActive = false;
    bool mAppActive = false;
    bool mLeftFullScreen = false;      // full screen was left when the game was deactivated
    uint8_t mActivationApplied = 255;  // 255 not yet set, 0 active, 1 inactive
    bool mLastActive = false;
    bool mRunning = false;
    platform::Rect mWindowRect{};
    bool mForcedClose = false;
    bool mStartFailed = false;
    int mFrameTick = kFramePeriodMs;
    std::array<std::unique_ptr<CFileJoin>, DS_COUNT> mpFileJoin;
    std::unique_ptr<CRootFlow> mpRootFlow;
    std::unique_ptr<CScreenSurface> mpScreenSurface;
    std::unique_ptr<CInput> mpInput;
    std::unique_ptr<CSpriteCache> mpSpriteCache;
    std::unique_ptr<CSaveData> mpSaveData;
    CScreenFactory mScreenFactory;
    ScreenSetups mScreenSetups;
    ScreenServices mScreenServices;
    // Sound and video, in the order they are made.
    std::unique_ptr<CDSound> mpDSound;
    std::unique_ptr<platform::WavWriter> mpSoundDump;
    std::unique_ptr<CSEBuffer> mpSEBuffer;
    CSystemSE mSystemSound;
    std::unique_ptr<CBGMBuffer> mpBGMBuffer;
    std::unique_ptr<CBGMFlowMusic> mpFlowMusic;
    std::unique_ptr<CVoiceBuffer> mpVoiceBuffer;
    // The players as the screens are handed them.
    std::unique_ptr<CSEBufferPlayer> mpEffectPlayer;
    std::unique_ptr<CBGMBufferPlayer> mpMusicPlayer;
    std::unique_ptr<CVoiceBufferPlayer> mpVoicePlayer;
    std::unique_ptr<CVideoPlayer> mpVideoPlayer;
    // The players as the save files see them, handed to the game state.
    std::unique_ptr<CSaveSoundPlayers> mpSaveSound;
    bool mPaused = false;
    int mPauseCount = 0;
    uint32_t mFrameStart = 0;
    int mLostTime = 0;
    bool mNoneEffect = false;
    int mFrameSpeed = 1;
    bool mAltAndEnter = false;
    bool mSystemSE = false;
    bool mNonePause = false;
    bool mBGMSmallVolume = false;
    bool mAlphaFlip = false;
    bool mWindowPlayPossible = false;
    bool mFullScreenModeFound = false;
    uint32_t mFramesRun = 0;
    CDebugPlugin mDebugPlugin;
    CursorEntry mCursors[kCursorCount];
    int mCurrentCursor = 0;
};
