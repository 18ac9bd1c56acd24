#include "frame/RootFlow.h"

#include "frame/ExecLog.h"

CRootFlow::CRootFlow() {}

CRootFlow::~CRootFlow() { Release(); }

bool CRootFlow::Initialize()
{
    AddExecLog("CRootFlow::Initialize");
    return true;
}

void CRootFlow::Release()
{
    AddExecLog("CRootFlow::Release");
    mHasScreen = false;
}

void CRootFlow::Move() { AddExecLog("CRootFlow::Move"); }

void CRootFlow::Draw() { AddExecLog("CRootFlow::Draw"); }
