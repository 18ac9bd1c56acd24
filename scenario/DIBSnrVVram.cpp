/*
 * Composes the scenario screen from two pages, each with its own image, layers and camera, and one
 * table of actions shared by both. mCur names the front page and mCur ^ 1 the back page. Move
 * advances cameras, actions and layers, redraws dirty pages and swaps the two when a transition
 * ends; Draw and Blt then put the transition, the screen action's picture or the front page into a
 * target. Initialize has to succeed first: mReady says that all these objects exist, and code
 * behind that check uses them without testing for null.
 */
#include "scenario/DIBSnrVVram.h"

#include <new>
#include <utility>
#include <vector>

#include "base/DebugPlugin.h"
#include "base/ExecLog.h"
#include "base/Input.h"
#include "graphics/DIBImage.h"
#include "graphics/MovieImage.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "scenario/ActionDrawInfo.h"

namespace {

// Either mouse button or Enter pressed in this frame, Ctrl held.
const KeyTblEntry kSkipTable[] = {
    {platform::key::LButton, KEYTEST_PRESSED},
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Control, KEYTEST_DOWN},
    {platform::key::Return, KEYTEST_PRESSED},
    {0, 0},
};

// Gives null instead of throwing when the memory cannot be had, so each caller tests the result.
template <class T, class... Args>
std::unique_ptr<T> Make(Args&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

}  // namespace

CDIBSnrVVram::CDIBSnrVVram(const VVramServices& services) : mServices(services)
{
    AddExecLog("CDIBSnrVVram::CDIBSnrVVram");
}

CDIBSnrVVram::~CDIBSnrVVram()
{
    AddExecLog("CDIBSnrVVram::~CDIBSnrVVram");
    Release();
}

// On failure the objects made so far stay, but mReady remains false, so Move and Draw do nothing
// and Save and Load answer false. The next Release or Initialize frees them.
bool CDIBSnrVVram::Initialize()
{
    AddExecLog("CDIBSnrVVram::Initialize");
    Release();
    mOverlap = Make<CDIBOverlap>(mServices.images, mServices.errors);
    if (mOverlap == nullptr) return false;
    for (auto& page : mPages) {
        page = Make<CDIBImage>();
        if (page == nullptr || !page->Create(kWidth, kHeight)) return false;
    }
    mCur = 0;
    for (auto& action : mActions) {
        action = Make<CDIBSnrAction>(&mServices);
        if (action == nullptr || !action->Initialize()) return false;
    }
    for (auto& page : mLayers) {
        for (auto& layer : page) {
            // A layer gets the address of the whole table and looks its action up by number at
            // each use, so it keeps no pointer to a single action.
            layer = Make<CDIBSnrLayer>(&mServices, &mActions);
            if (layer == nullptr || !layer->Initialize()) return false;
        }
    }
    for (auto& camera : mCameras) {
        camera = Make<CDIBCamera>();
        if (camera == nullptr || !camera->Initialize()) return false;
    }
    // Has to come before the loop below, since SendToDebug_LayerInfo sends nothing while mReady is
    // false.
    mReady = true;
    for (int layer = 0; layer < kLayers; ++layer) {
        for (int page = 0; page < kPages; ++page) SendToDebug_LayerInfo(page, layer);
    }
    return true;
}

// May run after a failed Initialize or twice in a row, since resetting an empty pointer does
// nothing.
void CDIBSnrVVram::Release()
{
    AddExecLog("CDIBSnrVVram::Release");
    mReady = false;
    mOverlap.reset();
    for (auto& page : mPages) page.reset();
    for (auto& page : mLayers) {
        for (auto& layer : page) layer.reset();
    }
    for (auto& action : mActions) action.reset();
    for (auto& camera : mCameras) camera.reset();
    mRedrawn[0] = mRedrawn[1] = false;
}

CDIBOverlap* CDIBSnrVVram::GetOverlap()
{
    AddExecLog("CDIBSnrVVram::GetOverlap");
    return mOverlap.get();
}

CDIBSnrAction* CDIBSnrVVram::GetAction(int n)
{
    AddExecLog("CDIBSnrVVram::GetAction");
    // Numbers start at 1, so number 1 is mActions[0]. Number 0, which stands for no action, gives
    // null.
    return n >= 1 && n <= kActions ? mActions[static_cast<size_t>(n - 1)].get() : nullptr;
}

CDIBImage* CDIBSnrVVram::GetPage(int page)
{
    AddExecLog("CDIBSnrVVram::GetPage");
    return page >= 0 && page < kPages ? mPages[static_cast<size_t>(page)].get() : nullptr;
}

// Null means a bad index or a slot that Initialize has not filled.
CDIBSnrLayer* CDIBSnrVVram::GetPageLayer(int page, int layer)
{
    AddExecLog("CDIBSnrVVram::GetPageLayer");
    if (page < 0 || page >= kPages || layer < 0 || layer >= kLayers) return nullptr;
    return mLayers[static_cast<size_t>(page)][static_cast<size_t>(layer)].get();
}

CDIBCamera* CDIBSnrVVram::GetPageCamera(int page)
{
    AddExecLog("CDIBSnrVVram::GetPageCamera");
    return page >= 0 && page < kPages ? mCameras[static_cast<size_t>(page)].get() : nullptr;
}

CDIBImage* CDIBSnrVVram::GetImage()
{
    AddExecLog("CDIBSnrVVram::GetImage");
    return GetPage(static_cast<int>(mCur));
}

CDIBImage* CDIBSnrVVram::GetBackImage()
{
    AddExecLog("CDIBSnrVVram::GetBackImage");
    // mCur is 0 or 1, so the exclusive or gives the other page: 0 becomes 1 and 1 becomes 0.
    // Another value would break this, and Load refuses it.
    return GetPage(static_cast<int>(mCur ^ 1u));
}

CDIBSnrLayer* CDIBSnrVVram::GetLayer(int i)
{
    AddExecLog("CDIBSnrVVram::GetLayer");
    return GetPageLayer(static_cast<int>(mCur), i);
}

CDIBSnrLayer* CDIBSnrVVram::GetBackLayer(int i)
{
    AddExecLog("CDIBSnrVVram::GetBackLayer");
    return GetPageLayer(static_cast<int>(mCur ^ 1u), i);
}

CDIBCamera* CDIBSnrVVram::GetCamera()
{
    AddExecLog("CDIBSnrVVram::GetCamera");
    return GetPageCamera(static_cast<int>(mCur));
}

CDIBCamera* CDIBSnrVVram::GetBackCamera()
{
    AddExecLog("CDIBSnrVVram::GetBackCamera");
    return GetPageCamera(static_cast<int>(mCur ^ 1u));
}

void CDIBSnrVVram::SetScreenAction(uint32_t n)
{
    AddExecLog("CDIBSnrVVram::SetScreenAction");
    // A number above kActions turns the screen action off, so what is stored here passes the range
    // check in Load.
    mScreenAction = n <= static_cast<uint32_t>(kActions) ? n : 0;
}

uint32_t CDIBSnrVVram::GetScreenAction() const
{
    AddExecLog("CDIBSnrVVram::GetScreenAction");
    return mScreenAction;
}

bool CDIBSnrVVram::SkipTest(bool skip) const
{
    AddExecLog("CDIBSnrVVram::SkipTest");
    // One of the three is enough: the caller's flag, the keys of the table or NoneEffect. Without
    // an input object the keys are passed over.
    return skip || (mServices.input != nullptr && mServices.input->CheckKeyTbl(kSkipTable)) || mServices.NoneEffect();
}

void CDIBSnrVVram::RedrawPage(int page)
{
    AddExecLog("CDIBSnrVVram::RedrawPage");
    CDIBImage* image = GetPage(page);
    if (image == nullptr) return;
    // The page is cleared first because blended layers mix with what is already there. The layers
    // follow in index order, so a higher one lies over a lower one.
    image->FillFull(0);
    CDIBCamera* camera = GetPageCamera(page);
    for (int layer = 0; layer < kLayers; ++layer) {
        if (CDIBSnrLayer* l = GetPageLayer(page, layer)) l->Draw(image, camera);
    }
}

// Without a back buffer there is no region to mark, and Draw then copies the whole page.
void CDIBSnrVVram::MarkAll()
{
    AddExecLog("CDIBSnrVVram::MarkAll");
    if (mServices.backBuffer != nullptr) mServices.backBuffer->AddAll();
}

void CDIBSnrVVram::Move(bool skip)
{
    AddExecLog("CDIBSnrVVram::Move");
    // Cleared before the mReady test, so the flags speak only of the latest call.
    mRedrawn[0] = mRedrawn[1] = false;
    if (!mReady) return;
    const bool s = SkipTest(skip);
    const int32_t tick = mServices.FrameTick();
    // Both indexes keep their values through the whole call, even after the flip has changed mCur.
    const int front = static_cast<int>(mCur);
    const int back = front ^ 1;
    // 1. Both pages start clean.
    bool dirty[kPages] = {false, false};
    // 2. The cameras, front first.
    for (int page : {front, back}) {
        CDIBCamera* camera = GetPageCamera(page);
        camera->Move(tick, s);
        // The layers are drawn through the camera, so its change alone makes the page dirty.
        if (camera->IsChanged()) dirty[page] = true;
    }
    // 3. The actions, in number order.
    for (auto& action : mActions) action->Move(s);
    // 4. The layers: a changed layer makes its page dirty, then moves.
    for (int page = 0; page < kPages; ++page) {
        for (int layer = 0; layer < kLayers; ++layer) {
            CDIBSnrLayer* l = GetPageLayer(page, layer);
            // Read before Move, which overwrites the flag. What Move sets for a movie or an
            // advancing action is seen by this test in the next frame. The actions have to move
            // before this loop, because the layer's Move asks them for IsUpdate.
            if (l->IsUpdate()) dirty[page] = true;
            l->Move();
        }
    }
    // 5. Dirty pages are drawn again from their layers.
    for (int page = 0; page < kPages; ++page) {
        if (!dirty[page]) continue;
        // Comes after all layers have moved, so the page shows this frame's state of movies and
        // actions.
        RedrawPage(page);
        mRedrawn[page] = true;
    }
    if (mOverlap->IsActive()) {
        // 6. The transition, and the flip at its end.
        if (s) mOverlap->SetSkip(true);
        mOverlap->Move(tick);
        // Asked a second time because the Move above may have ended the transition; only then are
        // the pages swapped.
        if (!mOverlap->IsActive()) {
            if (mServices.plugin != nullptr) mServices.plugin->OnLayOverlap();
            // The old front page becomes the back page and is emptied for new content. With mCur
            // 0, the layers of page 0 are reset, mCur becomes 1, and page 0 is then reported to
            // the plugin as the back page, which is why the report follows the flip.
            for (int layer = 0; layer < kLayers; ++layer) GetPageLayer(front, layer)->SetDefaultProp();
            mCur ^= 1u;
            GetPageCamera(front)->Reset();
            for (int layer = 0; layer < kLayers; ++layer) SendToDebug_LayerInfo(front, layer);
        }
        // Also needed in the frame of the flip, when another page has just come to the front.
        MarkAll();
    } else {
        // 7. Only what shows marks the screen: the front page, or a screen action that advanced.
        const CDIBSnrAction* screen = GetAction(static_cast<int>(mScreenAction));
        // A redrawn back page does not show, so it leaves the screen unmarked. The pointer is null
        // when no screen action is set.
        if (dirty[front] || (screen != nullptr && screen->IsUpdate())) MarkAll();
    }
    // 8. A movie on several layers has advanced once; it may advance again in the next frame.
    for (auto& page : mLayers) {
        for (auto& layer : page) {
            // Needs a pass of its own: a reset inside the layer loop above would let a movie
            // shared by two layers advance twice in one frame.
            if (CMovieImage* movie = layer->GetMovie()) movie->ResetMove();
        }
    }
}

// False means that nothing was drawn and the caller still has to copy the page. Callers have
// tested target and mReady before.
bool CDIBSnrVVram::DrawScreenAction(CDIBImage* target)
{
    AddExecLog("CDIBSnrVVram::DrawScreenAction");
    CDIBSnrAction* action = GetAction(static_cast<int>(mScreenAction));
    if (action == nullptr) return false;
    target->FillFull(0);
    CDIBImage* page = GetImage();
    // The whole front page is the source image, at the origin and in its own size, with opaque
    // white and no blending. No camera is passed; the layers went through theirs when the page was
    // drawn.
    action->Draw(
        ActionDrawInfo{target, 0, 0, 0, page, page->GetWidth(), page->GetHeight(), 0xFFFFFFFFu, 0, 0, nullptr});
    return true;
}

void CDIBSnrVVram::Draw(CDIBImage* target)
{
    AddExecLog("CDIBSnrVVram::Draw");
    if (target == nullptr || !mReady) return;
    // A running transition comes before the screen action, and that before the plain page. Only
    // the page copy looks at the region.
    if (mOverlap->IsActive()) {
        mOverlap->Draw(target);
        return;
    }
    if (DrawScreenAction(target)) return;
    CDIBImage* page = GetImage();
    const platform::RegionData* region = mServices.backBuffer != nullptr ? mServices.backBuffer->GetRgnData() : nullptr;
    if (region == nullptr) {
        page->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
        return;
    }
    for (const platform::Rect& r : region->rects) {
        // Page and target use the same coordinates. Right and bottom lie outside the rectangle:
        // left 10 and right 30 copy 20 columns.
        page->Copy(target, r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

// Makes the same choice as Draw but copies the page whole, so the result does not depend on the
// region marked in the back buffer.
void CDIBSnrVVram::Blt(CDIBImage* target)
{
    AddExecLog("CDIBSnrVVram::Blt");
    if (target == nullptr || !mReady) return;
    if (mOverlap->IsActive()) {
        mOverlap->Draw(target);
        return;
    }
    if (DrawScreenAction(target)) return;
    GetImage()->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
}

void CDIBSnrVVram::SendToDebug_LayerInfo(int page, int layer)
{
    AddExecLog("CDIBSnrVVram::SendToDebug_LayerInfo");
    CDebugPlugin* plugin = mServices.plugin;
    const CDIBSnrLayer* l = GetPageLayer(page, layer);
    if (plugin == nullptr || !plugin->IsLoaded() || l == nullptr || !mReady) return;
    // The plugin is told front (0) or back (1), not the page index: with mCur 1, page 1 is sent as
    // 0.
    const int32_t flag = static_cast<uint32_t>(page) == mCur ? 0 : 1;
    const SnrLayerProp& p = l->GetProp();
    CDIBImage* image = p.image.Get();
    // A layer without an image is sent as an empty name, a size of 0 x 0 and null pixels.
    plugin->OnUpdateLayImage(flag, layer, image != nullptr ? l->GetImageName() : "",
                             image != nullptr ? image->GetWidth() : 0, image != nullptr ? image->GetHeight() : 0,
                             image != nullptr ? image->GetPixels() : nullptr);
    plugin->OnUpdateLayDrawPos(flag, layer, p.x, p.y, p.z);
    plugin->OnUpdateLayDrawSize(flag, layer, p.baseWidth, p.baseHeight);
    plugin->OnUpdateLayColor(flag, layer, static_cast<int32_t>(p.color));
    plugin->OnUpdateLayBlend(flag, layer, p.blend);
    plugin->OnUpdateLayAnti(flag, layer, p.anti);
    plugin->OnUpdateLayActListNo(flag, layer, p.action);
    plugin->OnUpdateLayCamera(flag, layer, p.camera);
    plugin->OnUpdateLayCamBill(flag, layer, p.billboard);
    plugin->OnUpdateLayCamXYRate(flag, layer, p.xyRate);
    plugin->OnUpdateLayCamWRate(flag, layer, p.wRate);
}

size_t CDIBSnrVVram::SaveSize() const
{
    AddExecLog("CDIBSnrVVram::SaveSize");
    // The 8 bytes are mCur and mScreenAction. The layers are added one by one because a movie name
    // makes a record longer; a missing object counts with its plain size.
    size_t n = 8 + kPages * CDIBCamera::kSaveSize;
    for (const auto& action : mActions) n += action != nullptr ? action->SaveSize() : CDIBSnrAction::kSaveSize;
    for (const auto& page : mLayers) {
        for (const auto& layer : page) n += layer != nullptr ? layer->SaveSize() : CDIBSnrLayer::kSaveSize;
    }
    return n;
}

// Load depends on this order: mCur, mScreenAction, the actions, the layers of page 0 and then page
// 1, the cameras. The pixels of the pages are not saved.
bool CDIBSnrVVram::Save(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrVVram::Save");
    if (!mReady) return false;
    out.U32(mCur);
    out.U32(mScreenAction);
    for (const auto& action : mActions) action->Save(out);
    for (const auto& page : mLayers) {
        for (const auto& layer : page) layer->Save(out);
    }
    for (const auto& camera : mCameras) {
        uint8_t* record = out.Take(CDIBCamera::kSaveSize);
        if (record == nullptr || camera->Save(record, CDIBCamera::kSaveSize) == nullptr) return false;
    }
    // The results of the layers' Save calls are not tested above; they report only the writer's
    // failure, which is asked here.
    return !out.Failed();
}

// A false answer leaves the compositor as it was, though the reader has moved on. Records and
// cameras are held in temporaries until the last one has passed.
bool CDIBSnrVVram::Load(CLittleEndianReader& in)
{
    AddExecLog("CDIBSnrVVram::Load");
    if (!mReady) return false;
    // Everything is read and checked first.
    const uint32_t cur = in.U32();
    const uint32_t screenAction = in.U32();
    // cur is used as a page index and flipped with ^ 1, so only 0 and 1 may pass.
    if (in.Failed() || cur > 1 || screenAction > static_cast<uint32_t>(kActions)) return false;
    std::unique_ptr<CDIBSnrAction::Record[]> actions(new (std::nothrow) CDIBSnrAction::Record[kActions]);
    std::unique_ptr<CDIBSnrLayer::Record[]> layers(new (std::nothrow) CDIBSnrLayer::Record[kPages * kLayers]);
    if (actions == nullptr || layers == nullptr) return false;
    for (int i = 0; i < kActions; ++i) {
        if (!CDIBSnrAction::ReadRecord(in, &actions[i])) return false;
    }
    for (int i = 0; i < kPages * kLayers; ++i) {
        if (!CDIBSnrLayer::ReadRecord(in, &layers[i])) return false;
    }
    std::unique_ptr<CDIBCamera> cameras[kPages];
    for (int page = 0; page < kPages; ++page) {
        // A copy takes the record, so that the points the record does not hold stay as they are.
        cameras[page] = Make<CDIBCamera>(*mCameras[static_cast<size_t>(page)]);
        const uint8_t* record = in.Take(CDIBCamera::kSaveSize);
        if (cameras[page] == nullptr || record == nullptr ||
            cameras[page]->Load(record, CDIBCamera::kSaveSize) == nullptr) {
            return false;
        }
    }

    // Then applied, in the order of the record.
    mCur = cur;
    mScreenAction = screenAction;
    for (int i = 0; i < kActions; ++i) mActions[static_cast<size_t>(i)]->ApplyRecord(actions[i]);
    // The records run through page 0 first: with sixteen layers to a page, record 17 belongs to
    // layer 1 of page 1.
    for (int i = 0; i < kPages * kLayers; ++i) GetPageLayer(i / kLayers, i % kLayers)->ApplyRecord(layers[i]);
    // The camera is assigned and not replaced, so pointers handed out by GetPageCamera stay valid.
    for (int page = 0; page < kPages; ++page) *mCameras[static_cast<size_t>(page)] = *cameras[page];
    // Has to come last: the pixels are rebuilt from the layers, actions and cameras that were just
    // applied.
    for (int page = 0; page < kPages; ++page) RedrawPage(page);
    return true;
}
