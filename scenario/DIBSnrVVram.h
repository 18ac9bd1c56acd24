#pragma once
// The layer compositor: the picture of the scenario screen (and of the extras screen's scenes). It
// keeps two 800 x 600 pages, the front page that is shown and the back page that the picture and
// layer commands build. Each page is drawn from sixteen layers, lowest first, through its own
// camera. The compositor also owns the 256 layer actions, an optional screen action that draws the
// whole front page through an action, and the transition (CDIBOverlap) that takes the screen from
// the front page to the back page; when it ends the pages swap roles.
//
// A frame: the interpreter's commands edit back-page layers, actions and cameras and may start the
// transition; then Move (cameras, actions, layers, page redraws, the transition and the flip, the
// marks for presenting, the movies' once-per-frame marks); then Draw into the back buffer.
//
// Pages, layers and cameras are addressed by absolute page number (0 or 1); front and back follow
// from the number of the front page. Action numbers run from 1 to 256 (the scenario's action k is
// action k + 1), and a layer's action and the screen action use the same numbers. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/LittleEndian.h"
#include "graphics/DIBCamera.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrLayer.h"
#include "scenario/VVramServices.h"

class CDIBImage;
class CDIBOverlap;

class CDIBSnrVVram {
public:
    static constexpr int kPages = 2;
    static constexpr int kLayers = 16;
    static constexpr int kActions = 256;
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;

    // Nothing is made yet; the front page is 0 and there is no screen action.
    explicit CDIBSnrVVram(const VVramServices& services);
    CDIBSnrVVram(const CDIBSnrVVram&) = delete;
    CDIBSnrVVram& operator=(const CDIBSnrVVram&) = delete;
    virtual ~CDIBSnrVVram();

    // Release, then makes the transition, the two pages, the 256 actions, the 32 layers and the two
    // cameras, each initialised, page 0 in front; then reports every layer to the debugger plug-in,
    // (page 0, layer 0), (page 1, layer 0), (page 0, layer 1) ... False when any part cannot be
    // made; what was made stays until Release. The screen action keeps its number.
    virtual bool Initialize();
    // Deletes the transition, the pages, the layers, the actions and the cameras, in this order.
    virtual void Release();
    // Writes the record: u32 front page, u32 screen action, the 256 actions in order, the 32
    // layers (page 0's sixteen, then page 1's), the two cameras (page 0's, then page 1's). False
    // when it does not fit.
    virtual bool Save(CLittleEndianWriter& out) const;
    // Reads a record written by Save into a compositor that has just been initialised, then
    // redraws both pages from their layers. Every part is read and checked before any is applied
    // (the front page 0 or 1, the screen action 0..256, and each action's, layer's and camera's
    // own checks), so a damaged record is refused whole: false, and the compositor is as it was.
    // Reports nothing to the plug-in.
    virtual bool Load(CLittleEndianReader& in);
    // Once a frame; skip is the owner's skip state (see the skip test in the source).
    virtual void Move(bool skip);
    // The picture into an 800 x 600 target: the transition while it runs; else the screen action's
    // draw of the front page onto a cleared target; else the front page through the back buffer's
    // dirty region (the whole page when the back buffer has none).
    virtual void Draw(CDIBImage* target);
    // As Draw, but the whole front page when neither the transition nor a screen action draws.
    virtual void Blt(CDIBImage* target);
    virtual CDIBOverlap* GetOverlap();
    // Action n, 1..256; null outside, or before Initialize.
    virtual CDIBSnrAction* GetAction(int n);
    virtual CDIBImage* GetImage();
    virtual CDIBImage* GetBackImage();
    // Layer i (0..15) of the front page and of the back page (the one the commands edit); null
    // outside.
    virtual CDIBSnrLayer* GetLayer(int i);
    virtual CDIBSnrLayer* GetBackLayer(int i);
    virtual CDIBCamera* GetCamera();
    virtual CDIBCamera* GetBackCamera();
    // 0 for none, or an action number 1..256; any other number sets none.
    virtual void SetScreenAction(uint32_t n);
    virtual uint32_t GetScreenAction() const;
    // Reports one layer's properties to the debugger plug-in, page flag 1 for the back page and 0
    // for the front page; nothing without a loaded plug-in.
    virtual void SendToDebug_LayerInfo(int page, int layer);

    // By absolute page number, for the debugger report, the extras screen and tests.
    uint32_t GetFrontPage() const { return mCur; }
    CDIBImage* GetPage(int page);
    CDIBSnrLayer* GetPageLayer(int page, int layer);
    CDIBCamera* GetPageCamera(int page);
    // Initialize made every part.
    bool IsReady() const { return mReady; }
    // Whether the last Move redrew page p.
    bool WasRedrawn(int page) const { return page >= 0 && page < kPages && mRedrawn[page]; }
    // The bytes Save writes.
    size_t SaveSize() const;

private:
    // The skip test: the owner's skip, a skip key (either mouse button or Enter pressed in this
    // frame, Ctrl held) or NoneEffect.
    bool SkipTest(bool skip) const;
    // Clears page p and draws its layers into it, lowest first, through its camera.
    void RedrawPage(int page);
    // The screen action's draw of the front page onto a cleared target; false without one.
    bool DrawScreenAction(CDIBImage* target);
    void MarkAll();

    VVramServices mServices;
    bool mReady = false;
    std::unique_ptr<CDIBOverlap> mOverlap;
    std::array<std::unique_ptr<CDIBImage>, kPages> mPages;
    uint32_t mCur = 0;
    uint32_t mScreenAction = 0;
    SnrActionTable mActions;
    std::array<std::array<std::unique_ptr<CDIBSnrLayer>, kLayers>, kPages> mLayers;
    std::array<std::unique_ptr<CDIBCamera>, kPages> mCameras;
    bool mRedrawn[kPages] = {};
};
