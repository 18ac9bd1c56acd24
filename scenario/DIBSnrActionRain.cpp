// The Rain kind of CDIBSnrAction: drops of a drop image fall across the page, the first half of
// them (by depth) behind the layer's image and the rest in front of it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "graphics/DIBCamera.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/FloatToInt.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrAction_internal.h"
#include "scenario/VVramServices.h"

using snr_action::AddWrap;
using snr_action::kTwoPi;

namespace {

// A restarted drop waits less than this long before it falls again.
constexpr int32_t kRestartWait = 500;
// A drop leaves the picture below this row.
constexpr int32_t kBottom = 600;

// The trailing parentheses zero the elements, and nothrow turns a failed allocation into null,
// which StartRain tests. The count must not be negative, because it is cast to size_t.
template <class T>
std::unique_ptr<T[]> Zeroed(int32_t n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]());
}

}  // namespace

// The block is checked before anything is allocated. When the drop image cannot be read, mRain
// stays but is never marked ready, so MoveRain and DrawRain pass over the drops while the layer's
// image is still drawn.
bool CDIBSnrAction::SetupRain()
{
    AddExecLog("CDIBSnrAction::SetupRain");
    const int32_t count = mParam.GetI32(ActionParam::kRainCount);
    // A block that cannot make drops (the set-up divides by the fall time) makes no Rain at all.
    if (count < 1 || count > kMaxRainDrops || mParam.GetI32(ActionParam::kRainFallTime) <= 0 ||
        !mParam.HasRainSpriteEnd()) {
        return false;
    }
    mRain.reset(new (std::nothrow) RainState);
    if (mRain == nullptr) return false;
    const std::string name = mParam.GetRainSprite();
    mRain->drop = CImageRef::Read(mServices != nullptr ? mServices->images : nullptr, name.c_str());
    if (!snr_action::IsDrawable(mRain->drop.Get())) {
        // SaveRain tests this reference, so a cleared one is saved as an empty name, which
        // LoadRain takes as a Rain without drops.
        mRain->drop.Reset();
        ShowReadError(name.c_str());
        return false;
    }
    mRain->dropName = name;
    return StartRain(count);
}

// The ready flag goes up only after all seven arrays exist and each drop has a start. MoveRain,
// DrawRain and the getters test it before they touch the arrays.
bool CDIBSnrAction::StartRain(int32_t count)
{
    AddExecLog("CDIBSnrAction::StartRain");
    RainState& r = *mRain;
    r.ready = false;
    r.quads = Zeroed<DIBVERTEX>(count);
    r.x = Zeroed<int32_t>(count);
    r.y = Zeroed<int32_t>(count);
    r.z = Zeroed<int32_t>(count);
    r.time = Zeroed<int32_t>(count);
    r.phase = Zeroed<float>(count);
    r.scale = Zeroed<float>(count);
    if (!r.quads || !r.x || !r.y || !r.z || !r.time || !r.phase || !r.scale) return false;
    r.count = count;
    const int32_t fallTime = mParam.GetI32(ActionParam::kRainFallTime);
    // The whole fall time is the range here, so the first drops begin spread over one fall time
    // and not all together.
    for (int32_t i = 0; i < count; ++i) StartDrop(i, fallTime);
    r.ready = true;
    return true;
}

// The time starts at zero or below, and the drop waits until it has counted up to zero. timeRange
// must be above 0 because it is a divisor. With the number 250 for each value, x is 150, z is 50
// and scale is 0.325.
void CDIBSnrAction::StartDrop(int32_t i, int32_t timeRange)
{
    AddExecLog("CDIBSnrAction::StartDrop");
    RainState& r = *mRain;
    // Five numbers, in the order of the values.
    r.x[i] = GameRand() % 1000 - 100;
    r.y[i] = -1000;
    r.z[i] = 100 - GameRand() % 200;
    r.time[i] = -(GameRand() % timeRange);
    r.phase[i] = static_cast<float>((GameRand() % 1000) * 0.001 * kTwoPi);
    r.scale[i] = static_cast<float>((GameRand() % 1000) * 0.0009 + 0.1);
    const int32_t wind = mParam.GetI32(ActionParam::kRainWind);
    // The start moves against the wind, since DrawRain carries the drop sideways with it: x 150
    // becomes -250 for a positive wind and 550 for a negative one.
    if (wind >= 1) r.x[i] -= 400;
    if (wind < 0) r.x[i] += 400;
}

void CDIBSnrAction::ReleaseRain()
{
    AddExecLog("CDIBSnrAction::ReleaseRain");
    mRain.reset();
}

// The tail has a fixed size of 68 bytes, 4 for the reserved word and 64 for the name. At most 63
// name bytes are copied, so the last byte stays zero as the terminator.
void CDIBSnrAction::SaveRain(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrAction::SaveRain");
    char name[kRainNameSize] = {};
    if (mRain != nullptr && mRain->drop) {
        std::memcpy(name, mRain->dropName.data(), std::min(mRain->dropName.size(), kRainNameSize - 1));
    }
    out.I32(mRain != nullptr ? mRain->reserved : 0);
    out.Bytes(name, sizeof name);
}

// mParam must already hold the record's block, since the count and fall time come from there. Each
// early return after the allocation leaves a Rain that is not ready but keeps the reserved word
// for the next save.
void CDIBSnrAction::LoadRain(const Record& record)
{
    AddExecLog("CDIBSnrAction::LoadRain");
    mRain.reset(new (std::nothrow) RainState);
    if (mRain == nullptr) return;
    mRain->reserved = record.reserved;
    const char* name = record.dropName;
    if (name[0] == '\0') return;
    mRain->drop = CImageRef::Read(mServices != nullptr ? mServices->images : nullptr, name);
    if (!snr_action::IsDrawable(mRain->drop.Get())) {
        // The game goes on without drops.
        mRain->drop.Reset();
        ShowReadError(name);
        return;
    }
    mRain->dropName = name;
    StartRain(mParam.GetI32(ActionParam::kRainCount));
}

void CDIBSnrAction::MoveRain()
{
    AddExecLog("CDIBSnrAction::MoveRain");
    FirstSteps();
    if (mRain != nullptr && mRain->ready) {
        RainState& r = *mRain;
        const int32_t tick = FrameTick();
        const double fallTime = mParam.GetI32(ActionParam::kRainFallTime);
        for (int32_t i = 0; i < r.count; ++i) {
            r.time[i] = AddWrap(r.time[i], tick);
            // The value is negative while a drop falls, so subtracting it moves the drop down.
            // With a fall time of 2000, time 1000 gives -1500 and row 500, so the drop stays; time
            // 1500 gives -2250 and row 1250, so it restarts. A waiting drop has a time below zero
            // and cannot pass the test.
            const int64_t fallen = TruncToInt32(r.time[i] / fallTime * -3000.0);
            if (r.y[i] - fallen > kBottom) StartDrop(i, kRestartWait);
        }
    }
    mUpdated = 1;
}

// Quads are built afresh on each draw while playing, packed without gaps for the drops that have
// begun to fall, then sorted by depth and drawn around the layer's image. A stopped Rain lists
// none, so only the image is drawn.
void CDIBSnrAction::DrawRain(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::DrawRain");
    const bool playing = mPlaying != 0;
    int32_t listed = 0;
    CDIBImage* drop = mRain != nullptr ? mRain->drop.Get() : nullptr;
    if (playing && mRain != nullptr && mRain->ready && drop != nullptr) {
        RainState& r = *mRain;
        const double fallTime = mParam.GetI32(ActionParam::kRainFallTime);
        const int32_t wind = mParam.GetI32(ActionParam::kRainWind);
        const double sway = mParam.GetI32(ActionParam::kRainSway);
        const bool billboard = info.camera != nullptr && info.camera->IsBillboard();
        const int32_t dw = drop->GetWidth();
        const int32_t dh = drop->GetHeight();
        for (int32_t i = 0; i < r.count; ++i) {
            if (r.time[i] < 0) continue;
            const double e = r.time[i] / fallTime;
            // The scale changes only the height; the width stays that of the drop image.
            const int32_t sh = TruncToInt32(dh * static_cast<double>(r.scale[i]));
            int32_t fx = 0;
            int32_t lean = 0;
            if (wind != 0) {
                // Only the wind's sign counts here, its size being used for the lean. The shift is
                // multiplied by e once more below, so it grows with the square of the time: at e =
                // 0.2 it is 600 * 0.2 = 120 pixels.
                fx = TruncToInt32(wind > 0 ? 3000.0 * e : -3000.0 * e);
                // The wind is a percentage of the drop's height: height 40 and wind 25 move the
                // bottom corners by 10 pixels. The product is taken in 64 bits so that it cannot
                // overflow.
                if (!billboard) lean = static_cast<int32_t>(static_cast<int64_t>(sh) * wind / 100);
            }
            const double swing = std::sin(2.0 * kTwoPi * e);
            // The drop's fixed phase splits the sway between x and z, so each drop swings along
            // its own direction.
            const int32_t sw = TruncToInt32(sway * std::sin(static_cast<double>(r.phase[i])) * swing);
            const int32_t zo = TruncToInt32(sway * std::cos(static_cast<double>(r.phase[i])) * swing);
            // The speed goes by the drop's index, not its depth. MoveRain tests every drop at
            // 3000, so the faster half passes the bottom row earlier and restarts no sooner than
            // the others.
            const int32_t v = i < r.count / 2 ? 3000 : 5000;
            const int32_t x = AddWrap(AddWrap(r.x[i], sw), TruncToInt32(fx * e));
            const int32_t y = AddWrap(r.y[i], TruncToInt32(v * e));
            const int32_t z = AddWrap(r.z[i], zo);
            // Each drop fades in over the first tenth of its fall; nearer drops are more opaque.
            const double alpha = std::min(10.0 * e, 1.0) * (r.z[i] + 100) * 0.005 * 128.0;
            // With start depth 50, e = 0.05 gives 0.5 * 150 * 0.005 * 128 = 48, and from e = 0.1
            // on it is 96. The greatest start depth, 100, reaches 128.
            const uint32_t a = static_cast<uint32_t>(std::clamp(TruncToInt32(alpha), 0, 255));
            DIBVERTEX& q = r.quads[listed++];
            q = DIBVERTEX{};
            const int32_t bottom = AddWrap(y, AddWrap(sh, -1));
            snr_action::SetCorner(q, 0, x, y, z);
            snr_action::SetCorner(q, 1, AddWrap(x, dw - 1), y, z);
            snr_action::SetCorner(q, 2, AddWrap(AddWrap(x, dw - 1), lean), bottom, z);
            snr_action::SetCorner(q, 3, AddWrap(x, lean), bottom, z);
            snr_action::SetWholeSource(q, drop);
            // The drop takes the layer's colour but its own alpha, so the layer's top byte has no
            // effect on it.
            q.color = (info.colour & 0x00FFFFFFu) | (a << 24);
            // This comes before the sort, so the sort compares the depths the camera has left in
            // the quads.
            if (info.camera != nullptr) info.camera->Transform(&q, 1);
        }
        // Smaller depth first (the z of each quad's first corner): every later entry whose key is
        // smaller than entry a's changes places with it.
        for (int32_t a = 0; a + 1 < listed; ++a) {
            // Keys 30, 10, 20 become 10, 30, 20 in the first pass and 10, 20, 30 in the second.
            // Only quads move, so a quad's place no longer tells which drop it came from.
            for (int32_t b = a + 1; b < listed; ++b) {
                if (r.quads[b].pos[0].z < r.quads[a].pos[0].z) std::swap(r.quads[a], r.quads[b]);
            }
        }
    }
    const DIBVERTEX layer = LayerQuad(info);
    const bool anti = info.anti != 0;
    if (info.blend == 0) {
        LayerBlit(info, layer);
        // The drop pointer may be null here, but then listed is 0 and the loop does not run.
        for (int32_t i = 0; i < listed; ++i) drop->StretchBltBlend(info.target, &mRain->quads[i], anti);
    } else if (playing) {
        // An odd count leaves the extra drop in front: of 7 listed, 3 are drawn behind the image
        // and 4 before it.
        const int32_t behind = listed / 2;
        for (int32_t i = 0; i < behind; ++i) drop->StretchBltBlend(info.target, &mRain->quads[i], anti);
        LayerBlit(info, layer);
        for (int32_t i = behind; i < listed; ++i) drop->StretchBltBlend(info.target, &mRain->quads[i], anti);
    } else {
        LayerBlit(info, layer);
    }
}

bool CDIBSnrAction::IsRainReady() const
{
    AddExecLog("CDIBSnrAction::IsRainReady");
    return mRain != nullptr && mRain->ready;
}

int32_t CDIBSnrAction::GetRainCount() const
{
    AddExecLog("CDIBSnrAction::GetRainCount");
    return IsRainReady() ? mRain->count : 0;
}

// An index out of range, or a Rain that is not ready, gives a drop with all fields zero.
CDIBSnrAction::RainDrop CDIBSnrAction::GetRainDrop(int i) const
{
    AddExecLog("CDIBSnrAction::GetRainDrop");
    if (!IsRainReady() || i < 0 || i >= mRain->count) return RainDrop{};
    const RainState& r = *mRain;
    return RainDrop{r.x[i], r.y[i], r.z[i], r.time[i], r.phase[i], r.scale[i]};
}

const CDIBImage* CDIBSnrAction::GetRainImage() const
{
    AddExecLog("CDIBSnrAction::GetRainImage");
    return mRain != nullptr ? mRain->drop.Get() : nullptr;
}
