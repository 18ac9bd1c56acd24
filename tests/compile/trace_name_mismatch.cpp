// Each case traces a name that is not its function's; the build's compile checks expect every case
// to be refused with the trace check's own error (tests/CMakeLists.txt). Without a case the file
// compiles: the names given there are the right ones.
#include "base/ExecLog.h"

class CShown {
public:
    void Draw();
    template <class T>
    void Put(T);
};

template <class T>
class TBox {
public:
    void Open();
};

namespace {
void Helper() { AddExecLog("Helper"); }
}  // namespace

#if TRACE_CASE == 1
// The method was renamed and its trace was not.
void CShown::Draw() { AddExecLog("CShown::Paint"); }
#elif TRACE_CASE == 2
// The body was copied from another class.
void CShown::Draw() { AddExecLog("CHidden::Draw"); }
#elif TRACE_CASE == 3
// A free function traced as a method.
void Loose() { AddExecLog("CShown::Loose"); }
#elif TRACE_CASE == 4
// Template arguments are no part of the name, but the class is.
template <class T>
void TBox<T>::Open()
{
    AddExecLog("TCrate::Open");
}
template class TBox<int>;
#else
void CShown::Draw()
{
    AddExecLog("CShown::Draw");
    Helper();
    [] { AddExecLog("CShown::Draw"); }();
}
template <class T>
void CShown::Put(T)
{
    AddExecLog("CShown::Put");
}
template void CShown::Put<int>(int);
template <class T>
void TBox<T>::Open()
{
    AddExecLog("TBox::Open");
}
template class TBox<int>;
#endif
