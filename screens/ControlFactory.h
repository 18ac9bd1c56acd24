#pragma once
// Makes the controls of MakeControl: picks the class by the control type, constructs it for its
// owner and runs the class's own Initialize with the record when one is given.
#include <cstdint>
#include <memory>

class CBaseGame;
class CDIBBaseCtrl;
struct DIBCTRLINFO;

class CControlFactory {
public:
    // A new control of type for owner, not yet linked into any list. Without info the control is
    // left uninitialised. Null for a type without a control class, a failed allocation or a failed
    // Initialize (the control is deleted then).
    static std::unique_ptr<CDIBBaseCtrl> Create(CBaseGame* owner, int32_t type, const DIBCTRLINFO* info);
};
