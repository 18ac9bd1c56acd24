#include "interpreter/SnrParamList.h"

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "scenario/SnrFormat.h"
#include "scenario/SnrVariables.h"

namespace {

constexpr size_t kNumberParamSize = 5;  // kind byte and i32

// The reader steps over a parameter by its kind and ends a cut-off body at the record's end, so
// the last parameter is cut off when its bytes do not make a whole body of its kind.
bool IsCutOff(const uint8_t* p, const uint8_t* end)
{
    const size_t size = static_cast<size_t>(end - p);
    switch (static_cast<SnrParamType>(*p)) {
    case SnrParamType::Int:
    case SnrParamType::IntVar:
    case SnrParamType::StrVar:
        return size < kNumberParamSize;
    case SnrParamType::Text:
        // The body ends at its first zero byte, so a whole text ends the record with it.
        return size < 2 || end[-1] != 0;
    case SnrParamType::Expr:
        // The body ends at its first end pair; a whole expression ends the record with one.
        return size < 1 + kSnrExprPairSize || (size - 1) % kSnrExprPairSize != 0 ||
               GetI32(end - kSnrExprPairSize) != static_cast<int32_t>(SnrExprOp::End);
    default:
        return false;
    }
}

}  // namespace

void CSnrParamList::Walk(const CSnrBuffer& buffer)
{
    AddExecLog("CSnrParamList::Walk");
    const SnrParam* p = buffer.GetParam();
    mEnd = p + buffer.GetParamSize();
    mCount = 0;
    mBad = 0;
    const SnrParam* last = nullptr;
    while (p < mEnd) {
        if (mCount < kHeld) mAt[mCount] = p;
        ++mCount;
        last = p;
        p = buffer.NextParam(p);
    }
    if (last && IsCutOff(last, mEnd)) mBad = mCount;
}

const SnrParam* CSnrParamList::StepTo(const CSnrBuffer& buffer, int number) const
{
    AddExecLog("CSnrParamList::StepTo");
    const SnrParam* p = mAt[kHeld - 1];
    for (int n = kHeld; n < number; ++n) p = buffer.NextParam(p);
    return p;
}

bool CSnrParamList::VariablesInRange(const SnrParam* param, const uint8_t* end)
{
    AddExecLog("CSnrParamList::VariablesInRange");
    auto inTable = [](int32_t index) { return index >= 0 && index < CSnrVariables::kIntCount; };
    switch (static_cast<SnrParamType>(*param)) {
    case SnrParamType::IntVar:
        return end - param < static_cast<ptrdiff_t>(kNumberParamSize) || inTable(GetI32(param + 1));
    case SnrParamType::Expr:
        for (const uint8_t* q = param + 1; end - q >= static_cast<ptrdiff_t>(kSnrExprPairSize); q += kSnrExprPairSize) {
            const int32_t op = GetI32(q);
            if (op == static_cast<int32_t>(SnrExprOp::End)) break;
            if (op == static_cast<int32_t>(SnrExprOp::PushVar) && !inTable(GetI32(q + 4))) return false;
        }
        return true;
    default:
        return true;
    }
}
