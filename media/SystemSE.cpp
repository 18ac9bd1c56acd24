/*
 * Holds one effect-player slot per system sound from Load to Release, so a sound requested again
 * while playing starts over instead of overlapping itself.
 */
#include "media/SystemSE.h"

#include "base/ExecLog.h"
#include "media/SEBuffer.h"

void CSystemSE::Load(CSEBuffer* effects, const char* const (&names)[kCount])
{
    AddExecLog("CSystemSE::Load");
    // Before mEffects changes: the old ids must be freed in the player that gave them.
    Release();
    mEffects = effects;
    if (!mEffects) return;
    for (int i = 0; i < kCount; ++i) {
        if (names[i] && names[i][0]) mIds[static_cast<size_t>(i)] = mEffects->Read(names[i]);
    }
}

void CSystemSE::Release()
{
    AddExecLog("CSystemSE::Release");
    if (mEffects) {
        for (int id : mIds) {
            if (id > 0) mEffects->Free(id);
        }
    }
    // Zeroed, so a second Release cannot free slots since given to others.
    mIds.fill(0);
}

void CSystemSE::PlaySysSE(int index)
{
    AddExecLog("CSystemSE::PlaySysSE");
    const int id = GetId(index);
    if (id > 0 && mEffects) mEffects->Play(id, 0, false);
}

int CSystemSE::GetId(int index) const
{
    AddExecLog("CSystemSE::GetId");
    return index >= 0 && index < kCount ? mIds[static_cast<size_t>(index)] : 0;
}
