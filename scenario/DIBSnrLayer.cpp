/*
 * Keeps one image with its drawing properties in mProp and, when the compositor draws the layer,
 * turns them into a quad or hands them to the named action. The property setters raise
 * mProp.dirty; the compositor reads it through IsUpdate and then calls Move, which sets it anew
 * for the next frame. Image and mName are set and cleared together, because a save record knows
 * the image by that name alone. Save, SaveSize and ReadRecord must agree on the field order and on
 * when the movie fields are present.
 */
#include "scenario/DIBSnrLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "graphics/DIBCamera.h"
#include "graphics/DIBImage.h"
#include "graphics/MovieImage.h"
#include "graphics/SpriteCache.h"
#include "scenario/ActionDrawInfo.h"
#include "scenario/DIBSnrAction_internal.h"
#include "scenario/VVramServices.h"

CDIBSnrLayer::CDIBSnrLayer(const VVramServices* services, const SnrActionTable* actions)
    : mServices(services), mActions(actions)
{
    AddExecLog("CDIBSnrLayer::CDIBSnrLayer");
}

// Release is virtual, but a call from a destructor runs this class's own version, not an override
// in a derived class.
CDIBSnrLayer::~CDIBSnrLayer()
{
    AddExecLog("CDIBSnrLayer::~CDIBSnrLayer");
    Release();
}

bool CDIBSnrLayer::Initialize()
{
    AddExecLog("CDIBSnrLayer::Initialize");
    Release();
    SetDefaultProp();
    return true;
}

// mProp.dirty is left alone, so a caller that wants the page redrawn without the image has to
// raise it, as SetImage does for a null name.
void CDIBSnrLayer::Release()
{
    AddExecLog("CDIBSnrLayer::Release");
    mProp.image.Reset();
    mName.clear();
}

void CDIBSnrLayer::SetDefaultProp()
{
    AddExecLog("CDIBSnrLayer::SetDefaultProp");
    Release();
    mProp.dirty = 0;
    mProp.x = 0;
    mProp.y = 0;
    mProp.z = 0;
    mProp.baseWidth = 0;
    mProp.baseHeight = 0;
    // Opaque white is also the colour that lets Draw take the plain copy when blending is off.
    mProp.color = 0xFFFFFFFFu;
    mProp.blend = 1;
    mProp.anti = 0;
    mProp.action = 0;
    mProp.camera = 1;
    mProp.billboard = 0;
    mProp.xyRate = 1.0f;
    mProp.wRate = 1.0f;
}

CDIBSnrAction* CDIBSnrLayer::FindAction() const
{
    AddExecLog("CDIBSnrLayer::FindAction");
    // Action numbers start at 1 and the table at 0: number 1 is entry 0 and number 256 is entry
    // 255.
    if (mActions == nullptr || mProp.action < 1 || mProp.action > kMaxAction) return nullptr;
    return (*mActions)[static_cast<size_t>(mProp.action - 1)].get();
}

CMovieImage* CDIBSnrLayer::GetMovie() const
{
    AddExecLog("CDIBSnrLayer::GetMovie");
    // A dynamic_cast of a null pointer gives null, so an empty layer and a still image get the
    // same answer.
    return dynamic_cast<CMovieImage*>(mProp.image.Get());
}

void CDIBSnrLayer::Move()
{
    AddExecLog("CDIBSnrLayer::Move");
    if (CMovieImage* movie = GetMovie()) {
        movie->Move(mServices != nullptr ? mServices->FrameTick() : 0);
        // The pause is not asked here, so a paused movie keeps its layer dirty as well.
        mProp.dirty = 1;
        return;
    }
    const CDIBSnrAction* action = FindAction();
    // This overwrites what the setters raised, so a change is lost unless the caller has read
    // IsUpdate before.
    mProp.dirty = action != nullptr && action->IsUpdate() ? 1 : 0;
}

void CDIBSnrLayer::Draw(CDIBImage* target, CDIBCamera* camera)
{
    AddExecLog("CDIBSnrLayer::Draw");
    CDIBImage* image = mProp.image.Get();
    if (image == nullptr || target == nullptr) return;
    if (camera != nullptr) {
        // Set again for each layer, because the layers of a page share one camera and each brings
        // its own state.
        camera->SetDrawState(mProp.camera != 0, mProp.billboard != 0, mProp.xyRate, mProp.wRate);
    }
    // A base size of 0 stands for the image's own size, each side on its own: base 200 x 0 with an
    // image of 100 x 50 draws 200 x 50.
    const int32_t w = mProp.baseWidth != 0 ? mProp.baseWidth : image->GetWidth();
    const int32_t h = mProp.baseHeight != 0 ? mProp.baseHeight : image->GetHeight();
    // There is no fallback to the plain quad: when the table has no such action, nothing is drawn.
    if (mProp.action != 0) {
        // The action does all the drawing.
        if (CDIBSnrAction* action = FindAction()) {
            action->Draw(ActionDrawInfo{target, mProp.x, mProp.y, mProp.z, image, w, h, mProp.color, mProp.blend,
                                        mProp.anti, camera});
        }
        return;
    }
    DIBVERTEX q = {};
    // The quad is local, so the camera's Transform leaves the layer's stored position alone. With
    // x 10 and width 100 the corners lie at 10 and 109, as the right edge is inclusive.
    snr_action::SetRectCorners(q, mProp.x, mProp.y, w, h, mProp.z);
    snr_action::SetWholeSource(q, image);
    q.color = mProp.color;
    if (camera != nullptr) camera->Transform(&q, 1);
    // mProp.anti counts only with blending on; both unblended calls pass false.
    if (mProp.blend != 0) {
        image->StretchBltBlend(target, &q, mProp.anti != 0);
    } else if (q.color == 0xFFFFFFFFu) {
        image->StretchBltCopy(target, &q, false);
    } else {
        image->StretchBltFast(target, &q, false);
    }
}

bool CDIBSnrLayer::SetImage(const char* name)
{
    AddExecLog("CDIBSnrLayer::SetImage");
    Release();
    if (name == nullptr) {
        mProp.dirty = 1;
        return true;
    }
    CImageRef image = CImageRef::Read(mServices != nullptr ? mServices->images : nullptr, name);
    // The reference is still local here, so a refused image never reaches mProp.
    if (!snr_action::IsDrawable(image.Get())) return false;
    mProp.image = std::move(image);
    mName = name;
    mProp.dirty = 1;
    return true;
}

void CDIBSnrLayer::SetPos(int32_t x, int32_t y, int32_t z)
{
    AddExecLog("CDIBSnrLayer::SetPos");
    mProp.x = x;
    mProp.y = y;
    mProp.z = z;
    mProp.dirty = 1;
}

void CDIBSnrLayer::SetBaseSize(int32_t width, int32_t height)
{
    AddExecLog("CDIBSnrLayer::SetBaseSize");
    mProp.baseWidth = width;
    mProp.baseHeight = height;
    mProp.dirty = 1;
}

void CDIBSnrLayer::SetColor(int32_t a, int32_t r, int32_t g, int32_t b)
{
    AddExecLog("CDIBSnrLayer::SetColor");
    // The clamp keeps each part inside its own byte: a 255, r 128, g 0, b 300 gives 0xFF8000FF.
    const auto byte = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    mProp.color = (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    mProp.dirty = 1;
}

void CDIBSnrLayer::SetBlend(bool on)
{
    AddExecLog("CDIBSnrLayer::SetBlend");
    mProp.blend = on ? 1 : 0;
    mProp.dirty = 1;
}

void CDIBSnrLayer::SetAnti(bool on)
{
    AddExecLog("CDIBSnrLayer::SetAnti");
    mProp.anti = on ? 1 : 0;
    mProp.dirty = 1;
}

void CDIBSnrLayer::SetAction(int32_t number)
{
    AddExecLog("CDIBSnrLayer::SetAction");
    // Storing 0 for a number out of range keeps the value within what ReadRecord accepts.
    mProp.action = number >= 0 && number <= kMaxAction ? number : 0;
    mProp.dirty = 1;
}

void CDIBSnrLayer::SetCameraState(bool camera, bool billboard, float xyRate, float wRate)
{
    AddExecLog("CDIBSnrLayer::SetCameraState");
    mProp.camera = camera ? 1 : 0;
    mProp.billboard = billboard ? 1 : 0;
    mProp.xyRate = xyRate;
    mProp.wRate = wRate;
    mProp.dirty = 1;
}

const SnrLayerProp& CDIBSnrLayer::GetProp() const
{
    AddExecLog("CDIBSnrLayer::GetProp");
    return mProp;
}

bool CDIBSnrLayer::IsUpdate() const
{
    AddExecLog("CDIBSnrLayer::IsUpdate");
    return mProp.dirty != 0;
}

void CDIBSnrLayer::NameField(char out[kNameSize]) const
{
    AddExecLog("CDIBSnrLayer::NameField");
    std::memset(out, 0, kNameSize);
    // Copying at most 63 bytes over the zeroed field leaves a terminator in place: a 70-byte name
    // loses its last 7 bytes.
    if (mProp.image) std::memcpy(out, mName.data(), std::min(mName.size(), kNameSize - 1));
}

size_t CDIBSnrLayer::SaveSize() const
{
    AddExecLog("CDIBSnrLayer::SaveSize");
    char name[kNameSize];
    NameField(name);
    // Tests the cut name, as Save does, so both choose the same size even when the cut removes the
    // end of a long name.
    return CSpriteCache::IsMovieName(name) ? kMovieSaveSize : kSaveSize;
}

bool CDIBSnrLayer::Save(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrLayer::Save");
    char name[kNameSize];
    NameField(name);
    out.U8(mProp.dirty);
    out.Bytes(name, sizeof name);
    // The loader knows the movie fields by the name, so the name decides here too.
    if (CSpriteCache::IsMovieName(name)) {
        // A movie name does not prove that the image is a CMovieImage. The five bytes are written
        // either way, as zeros without a movie, because the reader expects them after such a name.
        const CMovieImage* movie = GetMovie();
        out.F32(movie != nullptr ? movie->GetRate() : 0.0f);
        out.U8(movie != nullptr && movie->IsPause() ? 1 : 0);
    }
    out.I32(mProp.x);
    out.I32(mProp.y);
    out.I32(mProp.z);
    out.I32(mProp.baseWidth);
    out.I32(mProp.baseHeight);
    out.U32(mProp.color);
    out.U8(mProp.blend);
    out.U8(mProp.anti);
    out.I32(mProp.action);
    out.U8(mProp.camera);
    out.U8(mProp.billboard);
    out.F32(mProp.xyRate);
    out.F32(mProp.wRate);
    return !out.Failed();
}

bool CDIBSnrLayer::ReadRecord(CLittleEndianReader& in, Record* out)
{
    AddExecLog("CDIBSnrLayer::ReadRecord");
    Record r;
    r.dirty = in.U8();
    in.Bytes(r.name, sizeof r.name);
    // IsMovieName gets the field as a string, so the terminator is looked for first. Without one
    // the other fields are still read, but the record is refused below.
    bool valid = std::memchr(r.name, 0, sizeof r.name) != nullptr;
    if (valid && CSpriteCache::IsMovieName(r.name)) {
        r.movie = true;
        r.rate = in.F32();
        r.paused = in.U8();
    }
    r.x = in.I32();
    r.y = in.I32();
    r.z = in.I32();
    r.baseWidth = in.I32();
    r.baseHeight = in.I32();
    r.color = in.U32();
    r.blend = in.U8();
    r.anti = in.U8();
    r.action = in.I32();
    r.camera = in.U8();
    r.billboard = in.U8();
    r.xyRate = in.F32();
    r.wRate = in.F32();
    // A layer names an action of the table or none; the setters never store anything else, nor a
    // rate that is not a number.
    if (r.action < 0 || r.action > kMaxAction || !std::isfinite(r.rate) || !std::isfinite(r.xyRate) ||
        !std::isfinite(r.wRate)) {
        valid = false;
    }
    // One test after all the reads is enough, since nothing read has left the local record yet.
    // With a null out the record is only checked and passed over.
    if (in.Failed() || !valid) return false;
    if (out != nullptr) *out = r;
    return true;
}

bool CDIBSnrLayer::Load(CLittleEndianReader& in)
{
    AddExecLog("CDIBSnrLayer::Load");
    Record r;
    if (!ReadRecord(in, &r)) return false;
    ApplyRecord(r);
    return true;
}

void CDIBSnrLayer::ApplyRecord(const Record& record)
{
    AddExecLog("CDIBSnrLayer::ApplyRecord");
    Release();
    // The saved flag is restored and loading does not raise it, so the caller has to redraw the
    // page, as CDIBSnrVVram::Load does.
    mProp.dirty = record.dirty;
    // An empty name is a layer saved without an image, not an error.
    if (record.name[0] != '\0') {
        CImageRef image = CImageRef::Read(mServices != nullptr ? mServices->images : nullptr, record.name);
        if (snr_action::IsDrawable(image.Get())) {
            mProp.image = std::move(image);
            mName = record.name;
            if (record.movie) {
                if (CMovieImage* movie = GetMovie()) {
                    movie->SetRate(record.rate);
                    movie->SetPause(record.paused != 0);
                }
            }
        } else if (mServices != nullptr && mServices->errors != nullptr) {
            // The properties below are applied all the same; mName stays empty, so a later Save
            // writes an empty name field.
            mServices->errors->ErrorRead("CDIBSnrLayer", record.name);
        }
    }
    mProp.x = record.x;
    mProp.y = record.y;
    mProp.z = record.z;
    mProp.baseWidth = record.baseWidth;
    mProp.baseHeight = record.baseHeight;
    mProp.color = record.color;
    mProp.blend = record.blend;
    mProp.anti = record.anti;
    mProp.action = record.action;
    mProp.camera = record.camera;
    mProp.billboard = record.billboard;
    mProp.xyRate = record.xyRate;
    mProp.wRate = record.wRate;
}
