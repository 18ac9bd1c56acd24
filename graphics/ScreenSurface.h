#pragma once
// The back buffer: one 800x600 image every frame is drawn into, and the marks of what changed in
// this frame and the one before. Screens redraw only the listed rectangles, and only they are
// presented, so an element that moved is redrawn at its old place as well as its new one. The
// main window makes it and hands it the platform window it presents into.
#include <memory>
#include <vector>

#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"
#include "platform/Geometry.h"
#include "platform/Region.h"

namespace platform {
class Window;
}

class CScreenSurface {
public:
    CScreenSurface();
    virtual ~CScreenSurface();

    // The 800x600 image; frames are presented into window (not owned; none presents nothing).
    bool Initialize(platform::Window* window);
    void Release();

    // The setting AlphaFlip: presented frames have their alpha bytes cleared first.
    void SetAlphaFlip(bool on) { mAlphaFlip = on; }
    bool GetAlphaFlip() const { return mAlphaFlip; }

    // Marks an inclusive rectangle, clamped to the screen; the clamped rectangle is written back.
    void AddRect(platform::Rect* rect);
    // Marks the bounding box of the quad's four target corners, clamped to the screen.
    void AddQuad(const DIBVERTEX* quad);
    void AddAll();

    // Starts the marks of a new frame.
    void NextFrame(int tick);
    // The union of this frame's and the last frame's marks as a rectangle list.
    void BuildRgnData();
    // Copies the marked areas to the window.
    void Present();

    CDIBImage* GetImage() { return mpImage.get(); }
    // The list made by the last BuildRgnData (null before the first).
    const platform::RegionData* GetRgnData() const { return mHasRgnData ? &mRgnData : nullptr; }

private:
    std::unique_ptr<CDIBImage> mpImage;
    platform::Window* mWindow = nullptr;
    bool mAlphaFlip = false;
    platform::Region mMarks[2];
    int mCurrent = 0;
    platform::RegionData mRgnData;
    bool mHasRgnData = false;
};
