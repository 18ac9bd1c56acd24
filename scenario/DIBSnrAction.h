#pragma once
// A layer action: an animation of how a layer's image is drawn into its page. The compositor owns
// 256 of them (SnrActionTable); the scenario's action commands set one up from an ActionParam, play
// it, stop it and free it; a layer that names an action hands its drawing over to it with an
// ActionDrawInfo, and the compositor can draw its whole front page through one (the screen
// action). Every frame the compositor moves them all; an action that advanced tells the layers
// that use it to redraw (IsUpdate).
//
// The kinds: 2DRot turns the image about its centre, Scroll moves it along a path of up to 16
// points, Raster waves it through a 50 x 50 grid, Rain lets drops of a drop image fall in front of
// and behind it, Fire burns a fire (CDIBFireEx) over or under it.
//
// Life: empty (type 0) -> set up (Setup; not active) -> playing (Play) -> stopping (Stop: still
// active) -> stopped (the kind's move clears active and sets ended) -> Play again, or empty again
// with Release or another Setup. A set-up action draws whether or not it is active.
//
// Random numbers come from the global generator (GameRand) only, each kind drawing them in its own
// order. Each kind's state is allocated when it is set up, so the 256 idle actions of a page cost
// little. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/LittleEndian.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"
#include "scenario/ActionDrawInfo.h"
#include "scenario/ActionParam.h"

class CDIBFireEx;
struct VVramServices;

class CDIBSnrAction {
public:
    // The save record: the common part, then the kind's tail.
    static constexpr size_t kSaveSize = 217;
    static constexpr size_t kRot2DTailSize = 8;
    static constexpr size_t kScrollTailSize = 4;
    static constexpr size_t kRasterTailSize = 12;
    static constexpr size_t kRainTailSize = 68;
    static constexpr size_t kRainNameSize = 64;
    // More drops than this are refused: a set-up or a save record that asks for them would only
    // spend memory and time on drops that no screen can show.
    static constexpr int32_t kMaxRainDrops = 65536;
    // The raster grid: 50 x 50 cells between 51 x 51 points, and the map of the pixels blended in
    // one draw, which covers one page.
    static constexpr int kRasterCells = 50;
    static constexpr int kRasterPoints = kRasterCells + 1;
    static constexpr int32_t kMapWidth = 800;
    static constexpr int32_t kMapHeight = 600;

    // A save record as read, before anything is applied.
    struct Record {
        uint8_t active = 0;
        uint8_t playing = 0;
        int32_t type = 0;
        uint8_t updated = 0;
        uint8_t started = 0;
        uint8_t ended = 0;
        ActionParam param;
        // The tails: 2DRot elapsed and turns; Scroll elapsed; Raster phase, elapsed in and out;
        // Rain the reserved word and the drop image's name.
        int32_t elapsed = 0;
        int32_t turns = 0;
        int32_t phase = 0;
        int32_t elapsedIn = 0;
        int32_t elapsedOut = 0;
        int32_t reserved = 0;
        char dropName[kRainNameSize] = {};
    };

    // One corner of the raster grid: its offset in the page and its source position.
    struct RasterPoint {
        int32_t x;
        int32_t y;
        int32_t u;
        int32_t v;
    };

    // services gives the frame tick, the image cache and the error box; it outlives the action.
    explicit CDIBSnrAction(const VVramServices* services = nullptr);
    CDIBSnrAction(const CDIBSnrAction&) = delete;
    CDIBSnrAction& operator=(const CDIBSnrAction&) = delete;
    virtual ~CDIBSnrAction();

    // True.
    virtual bool Initialize();
    // Frees the kind's state; active, playing, type, updated, started and ended become 0. The
    // param keeps its bytes.
    virtual void Release();
    // Writes the record (the common part, then the kind's tail); false when it does not fit.
    virtual bool Save(CLittleEndianWriter& out) const;
    // ReadRecord, then ApplyRecord; false (nothing changed) for a damaged record.
    virtual bool Load(CLittleEndianReader& in);
    // Release, then the kind's set-up with a copy of param; answers the kind's result. After it the
    // action is set up but neither active nor playing. A block that cannot make its kind (a type
    // outside 1..5, a Scroll without points, a Rain without drops or without fall time) leaves
    // the action empty and answers false; a Scroll of more than 16 points keeps the first 16. A
    // Rain whose drop image cannot be read is set up without drops (false, and the read error
    // is shown).
    virtual bool Setup(const ActionParam& param);
    // playing, active := 1, started := 0; the kind's state stays, so a stopped action resumes
    // where it stood. True.
    virtual bool Play();
    // playing := 0, active := 1, ended := 0. False.
    virtual bool Stop();
    // While active, the kind's step by the frame tick; skip plays no part.
    virtual void Move(bool skip);
    // The kind's draw; nothing for an empty action, or without a target or an image.
    virtual void Draw(const ActionDrawInfo& info);

    bool IsSetup() const { return mType != 0; }
    bool IsActive() const { return mActive != 0; }
    bool IsUpdate() const { return mUpdated != 0; }
    bool IsPlay() const { return mPlaying != 0; }
    bool IsStart() const { return mStarted != 0; }
    bool IsEnd() const { return mEnded != 0; }

    // Reads one record and checks it: the type (0..5), a Scroll's count of points (1..16), a
    // Rain's count of drops (1..kMaxRainDrops) and fall time (above 0) and the terminators of its
    // two names. False for a record that is short or damaged.
    static bool ReadRecord(CLittleEndianReader& in, Record* out);
    // Makes the action what the record says and rebuilds its kind: a Raster gets a new map, a Rain
    // reads its drop image and starts every drop anew, a Fire burns its first second again.
    void ApplyRecord(const Record& record);
    // The bytes Save writes.
    size_t SaveSize() const;

    int32_t GetType() const { return mType; }
    const ActionParam& GetParam() const { return mParam; }

    // Kind state, for tests and the debugger: 2DRot elapsed and turns, Scroll elapsed.
    int32_t GetElapsed() const { return mElapsed; }
    int32_t GetTurns() const { return mTurns; }
    // The quad of the last 2DRot or Scroll draw.
    const DIBVERTEX& GetQuad() const { return mQuad; }
    // Raster: phase, elapsed in and out, grid point (row, column) and cell (row, column) of the
    // last draw; null without a raster state.
    const int32_t* GetRasterPhase() const;
    const RasterPoint* GetRasterPoint(int row, int column) const;
    const DIBVERTEX* GetRasterCell(int row, int column) const;
    int32_t GetRasterElapsedIn() const;
    int32_t GetRasterElapsedOut() const;
    // Rain: whether its drops exist, their count and drop i's start and state.
    bool IsRainReady() const;
    int32_t GetRainCount() const;
    struct RainDrop {
        int32_t x;
        int32_t y;
        int32_t z;
        int32_t time;
        float phase;
        float scale;
    };
    RainDrop GetRainDrop(int i) const;
    const CDIBImage* GetRainImage() const;
    // Fire: its surface, null without.
    const CDIBFireEx* GetFire() const { return mFire.get(); }

protected:
    // The blend of one raster cell that touches each page pixel at most once per draw (the map
    // remembers what was blended); its right and bottom edges are left to the neighbours.
    virtual void BltRaster(const ActionDrawInfo& info, const DIBVERTEX& quad);
    // BltRaster's unscaled rectangle cell: the rectangle blend, keeping what the map says was
    // blended in this draw already.
    void BlendRect(const ActionDrawInfo& info, const DIBVERTEX& quad, const CDIBImage::ClipBox& clip);

private:
    struct RasterState;
    struct RainState;

    int32_t FrameTick() const;
    // The steps every kind but Raster begins its move with: updated := 0; playing, started := 1;
    // otherwise ended := 1 and active := 0.
    void FirstSteps();
    // The image drawn through quad by the layer's own rule: blended (smoothed with anti), copied
    // when opaque and unmodulated, else opaque and modulated.
    static void LayerBlit(const ActionDrawInfo& info, const DIBVERTEX& quad);
    // The layer's own rectangle at its position, the whole image over it, through the camera.
    static DIBVERTEX LayerQuad(const ActionDrawInfo& info);
    void ShowReadError(const char* name) const;

    bool Setup2DRot();
    void Release2DRot();
    void Save2DRot(CLittleEndianWriter& out) const;
    void Load2DRot(const Record& record);
    void Move2DRot();
    void Draw2DRot(const ActionDrawInfo& info);

    bool SetupScroll();
    void ReleaseScroll();
    void SaveScroll(CLittleEndianWriter& out) const;
    void LoadScroll(const Record& record);
    void MoveScroll();
    void DrawScroll(const ActionDrawInfo& info);

    bool SetupRaster();
    void ReleaseRaster();
    void SaveRaster(CLittleEndianWriter& out) const;
    bool LoadRaster(const Record& record);
    void MoveRaster();
    void DrawRaster(const ActionDrawInfo& info);

    bool SetupRain();
    void ReleaseRain();
    void SaveRain(CLittleEndianWriter& out) const;
    void LoadRain(const Record& record);
    void MoveRain();
    void DrawRain(const ActionDrawInfo& info);
    // Allocates the drops and starts each; false without memory.
    bool StartRain(int32_t count);
    // Drop i's start: five numbers from the generator; the third gives the time, modulo timeRange.
    void StartDrop(int32_t i, int32_t timeRange);

    bool SetupFire();
    void ReleaseFire();
    void SaveFire(CLittleEndianWriter& out) const;
    bool LoadFire(const Record& record);
    void MoveFire();
    void DrawFire(const ActionDrawInfo& info);

    const VVramServices* mServices;
    uint8_t mActive = 0;
    uint8_t mPlaying = 0;
    int32_t mType = 0;
    uint8_t mUpdated = 0;
    uint8_t mStarted = 0;
    uint8_t mEnded = 0;
    ActionParam mParam;
    // 2DRot and Scroll.
    int32_t mElapsed = 0;
    int32_t mTurns = 0;
    DIBVERTEX mQuad = {};
    std::unique_ptr<RasterState> mRaster;
    std::unique_ptr<RainState> mRain;
    std::unique_ptr<CDIBFireEx> mFire;
};

// The compositor's actions by number: action n is entry n - 1. Layers find theirs through it.
using SnrActionTable = std::array<std::unique_ptr<CDIBSnrAction>, 256>;
