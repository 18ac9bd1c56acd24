/*
 * Keeps a table of maker functions indexed by screen kind: Register fills a slot, and Create
 * checks the slot through IsRegistered before it calls the maker and hands back whatever that
 * returns.
 */
#include "screens/ScreenFactory.h"

#include "base/ExecLog.h"
#include "screens/DIBBaseScreen.h"

namespace {

// Keeps Count and values outside the enumeration from indexing mMakers.
bool Inside(ScreenKind kind) { return kind >= ScreenKind::Title && kind < ScreenKind::Count; }

}  // namespace

void CScreenFactory::Register(ScreenKind kind, Maker maker)
{
    AddExecLog("CScreenFactory::Register");
    if (Inside(kind)) mMakers[static_cast<size_t>(kind)] = maker;
}

bool CScreenFactory::IsRegistered(ScreenKind kind) const
{
    AddExecLog("CScreenFactory::IsRegistered");
    return Inside(kind) && mMakers[static_cast<size_t>(kind)] != nullptr;
}

std::unique_ptr<CDIBBaseScreen> CScreenFactory::Create(ScreenKind kind, ScreenServices& services, CBaseGame* parent,
                                                       const ScreenParam& param) const
{
    AddExecLog("CScreenFactory::Create");
    if (!IsRegistered(kind)) return nullptr;
    return mMakers[static_cast<size_t>(kind)](services, parent, param);
}
