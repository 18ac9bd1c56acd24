#include "screens/DIBBaseScreen.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "platform/Geometry.h"
#include "platform/Region.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/ScreenServices.h"

namespace {

bool Meets(const platform::Rect& a, const platform::Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool MeetsAny(const platform::Rect& box, const std::vector<platform::Rect>& rects)
{
    for (const platform::Rect& r : rects) {
        if (Meets(box, r)) return true;
    }
    return false;
}

}  // namespace

CDIBBaseScreen::CDIBBaseScreen(ScreenServices& services, CBaseGame* parent) : CBaseGame(services, parent) {}

CDIBBaseScreen::~CDIBBaseScreen() { CDIBBaseScreen::Release(); }

bool CDIBBaseScreen::Initialize()
{
    AddExecLog("CDIBBaseScreen::Initialize");
    if (!CBaseGame::Initialize()) {
        Services().errors->ErrorMemory("CDIBBaseScreen", "CBaseGame::Initialize()");
        return false;
    }
    // The base step ran Release: both images are gone.
    mpBackImage.reset(new (std::nothrow) CDIBImage());
    if (!mpBackImage || !mpBackImage->Create(kWidth, kHeight)) {
        Services().errors->ErrorMemory("CDIBBaseScreen", "mpBackImage");
        return false;
    }
    mpDrawImage.reset(new (std::nothrow) CDIBImage());
    if (!mpDrawImage || !mpDrawImage->Create(kWidth, kHeight) || !mpDrawImage->CreateRGN()) {
        Services().errors->ErrorMemory("CDIBBaseScreen", "mpDrawImage");
        return false;
    }
    return true;
}

void CDIBBaseScreen::Release()
{
    AddExecLog("CDIBBaseScreen::Release");
    CBaseGame::Release();
    mpBackImage.reset();
    mpDrawImage.reset();
}

void CDIBBaseScreen::Move()
{
    AddExecLog("CDIBBaseScreen::Move");
    if (mpDrawImage) mpDrawImage->ClearRGN();
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->Move();
}

void CDIBBaseScreen::Update()
{
    AddExecLog("CDIBBaseScreen::Update");
    if (!mpDrawImage || !mpBackImage) return;

    // 1. Where the controls changed.
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->UpdateRGN(mpDrawImage.get());
    mpDrawImage->UpdateRegionData();

    // A shown control that meets an erased area is drawn again whole, and drawing blends it over
    // what lies beneath: so the whole box of such a control is erased too, and that may bring in
    // further controls. Each control joins at most once.
    const int32_t count = GetCtrlCount();
    std::vector<uint8_t> redraw(static_cast<size_t>(count), 0);
    for (bool grown = true; grown;) {
        grown = false;
        std::vector<platform::Rect> erased = mpDrawImage->GetRegionData()->rects;
        int32_t i = 0;
        for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext(), ++i) {
            platform::Rect box;
            if (redraw[i] || !c->IsShow() || !c->GetDrawRect(&box) || box.IsEmpty()) continue;
            if (!MeetsAny(box, erased)) continue;
            redraw[i] = 1;
            mpDrawImage->AddRGN(&box);
            grown = true;
        }
        if (grown) mpDrawImage->UpdateRegionData();
    }

    // 2. Erase to the background. Region rectangles end before right and bottom.
    for (const platform::Rect& r : mpDrawImage->GetRegionData()->rects) {
        mpBackImage->Copy(mpDrawImage.get(), r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    // 3. Redraw in list order, so that overlapping controls stack as they were made.
    int32_t i = 0;
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext(), ++i) c->Draw(mpDrawImage.get(), redraw[i] != 0);

    // 4. The back buffer marks inclusive rectangles and clamps rather than clips, so the parts
    // off the screen are cut away here.
    CScreenSurface* surface = Services().backBuffer;
    mpDrawImage->UpdateRegionData();
    for (const platform::Rect& r : mpDrawImage->GetRegionData()->rects) {
        platform::Rect mark{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kWidth),
                            std::min(r.bottom, kHeight)};
        if (mark.IsEmpty()) continue;
        --mark.right;
        --mark.bottom;
        surface->AddRect(&mark);
    }
}

void CDIBBaseScreen::Draw(CDIBImage* target)
{
    AddExecLog("CDIBBaseScreen::Draw");
    if (!mpDrawImage || !target) return;
    const platform::RegionData* data = Services().backBuffer->GetRgnData();
    if (!data) {
        mpDrawImage->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
        return;
    }
    for (const platform::Rect& r : data->rects) {
        mpDrawImage->Copy(target, r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

void CDIBBaseScreen::CopyImage(CDIBImage* target)
{
    AddExecLog("CDIBBaseScreen::CopyImage");
    if (!target) return;
    if (mpBackImage) mpBackImage->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) {
        if (c->IsShow()) c->Blt(target);
    }
}

void CDIBBaseScreen::GetCallEffectParam(OverlapParam* param)
{
    AddExecLog("CDIBBaseScreen::GetCallEffectParam");
    *param = OverlapParam();
}

void CDIBBaseScreen::OnChangeScreen1st() { AddExecLog("CDIBBaseScreen::OnChangeScreen1st"); }

void CDIBBaseScreen::OnChangeScreen2nd() { AddExecLog("CDIBBaseScreen::OnChangeScreen2nd"); }
