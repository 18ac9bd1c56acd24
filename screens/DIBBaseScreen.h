#pragma once
// The base of every full 800x600 screen. It keeps a background without controls (mpBackImage) and
// the composed picture (mpDrawImage), brings the picture up to date every frame by dirty
// rectangles only, hands the changed rectangles to the back buffer and paints itself whole for
// the screen transitions.
//
// A concrete screen adds Initialize with a pointer to its parameter block: it calls the base
// Initialize first, makes its controls, composes mpBackImage and ends with CopyImage(mpDrawImage)
// and the frame clock's ResetLossTime.
#include <memory>

#include "graphics/DIBImage.h"
#include "platform/Geometry.h"
#include "screens/BaseGame.h"

struct OverlapParam;

class CDIBBaseScreen : public CBaseGame {
public:
    static constexpr int32_t kWidth = platform::kPictureWidth;
    static constexpr int32_t kHeight = platform::kPictureHeight;

    CDIBBaseScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBBaseScreen() override;

    // The base step, then both images at 800x600 and the draw image's dirty region. A failure is
    // reported with the memory error box; whatever was made stays for Release.
    bool Initialize() override;
    // The controls, then both images.
    void Release() override;
    // Empties the draw image's dirty region, then moves every control in list order.
    void Move() override;
    // Copies the draw image into target over the back buffer's rectangles of this and the last
    // frame, or whole while the back buffer has no rectangle list.
    void Draw(CDIBImage* target) override;
    // The background whole, then every shown control in list order.
    void CopyImage(CDIBImage* target) override;

    // The transition the screen wants on entry: all zero, none, in the base.
    virtual void GetCallEffectParam(OverlapParam* param);
    // Hooks of a screen change: the first before the incoming screen is painted for the
    // transition (not for a screen returned to), the second when it becomes current.
    virtual void OnChangeScreen1st();
    virtual void OnChangeScreen2nd();
    // After Move and UpdateForcus: erases and redraws what changed in the draw image and marks it
    // in the back buffer. A frame without changes marks nothing.
    virtual void Update();

protected:
    std::unique_ptr<CDIBImage> mpBackImage;
    std::unique_ptr<CDIBImage> mpDrawImage;
};
