// The Fire kind of CDIBSnrAction: a centred fire (CDIBFireEx) burning under or over the layer's
// image.
#include <new>

#include "base/ExecLog.h"
#include "graphics/DIBFireEx.h"
#include "graphics/DIBImage.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrAction_internal.h"

namespace {

// The fire burns this long before its first draw.
constexpr int32_t kPreRun = 1000;

}  // namespace

// The three seed values come from mParam and are set before the pre-run, so the fire's first
// second already burns with them. A fire that cannot be allocated or initialized is freed at once,
// so mFire is either null or ready to move and draw.
bool CDIBSnrAction::SetupFire()
{
    AddExecLog("CDIBSnrAction::SetupFire");
    mFire.reset(new (std::nothrow) CDIBFireEx);
    if (mFire == nullptr || !mFire->Initialize()) {
        mFire.reset();
        return false;
    }
    mFire->SetMove(true, true);
    mFire->SetSeedBase(mParam.GetI32(ActionParam::kFireSeedBase));
    mFire->SetSeedCentre(mParam.GetI32(ActionParam::kFireSeedCentre));
    mFire->SetSeedSpread(mParam.GetI32(ActionParam::kFireSeedSpread));
    mFire->Move(kPreRun);
    // The place stays zero until DrawFire sets the layer's rectangle while playing.
    mFire->SetDrawParam(0, 0, 0, 0, 0, 0, 0, 0);
    return true;
}

void CDIBSnrAction::ReleaseFire()
{
    AddExecLog("CDIBSnrAction::ReleaseFire");
    mFire.reset();
}

void CDIBSnrAction::SaveFire(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrAction::SaveFire");
    (void)out;
}

// The fire has no tail in the record, so it is rebuilt from mParam alone, which must already hold
// the record's block.
bool CDIBSnrAction::LoadFire(const Record& record)
{
    AddExecLog("CDIBSnrAction::LoadFire");
    (void)record;
    return SetupFire();
}

void CDIBSnrAction::MoveFire()
{
    AddExecLog("CDIBSnrAction::MoveFire");
    mUpdated = 0;
    if (mPlaying != 0) {
        mStarted = 1;
        if (mFire != nullptr) mFire->Move(FrameTick());
    } else {
        mEnded = 1;
        mActive = 0;
    }
    // This is also set on the move that ends the action, so layers redraw then too.
    mUpdated = 1;
}

void CDIBSnrAction::DrawFire(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::DrawFire");
    if (mFire == nullptr) return;
    // A stopped fire keeps drawing where it last burnt.
    if (mPlaying != 0) mFire->SetDrawParam(info.x, info.y, info.width, info.height, info.colour, 0, 0, 0);
    const DIBVERTEX layer = LayerQuad(info);
    // The later draw covers the earlier one: zero puts the fire under the image, other values over
    // it.
    if (mParam.GetI32(ActionParam::kFireFront) == 0) {
        mFire->Draw(info.target);
        LayerBlit(info, layer);
    } else {
        LayerBlit(info, layer);
        mFire->Draw(info.target);
    }
}
