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

// The signatures of both compilers' forms.
using exec_log_detail::NamesFunction;
static_assert(NamesFunction("CDIBCamera::Load", "const uint8_t* CDIBCamera::Load(const uint8_t*, size_t)"));
static_assert(NamesFunction("CVector::~CVector", "CVector::~CVector()"));
static_assert(NamesFunction("Helper", "void {anonymous}::Helper()"));
static_assert(NamesFunction("Helper", "void (anonymous namespace)::Helper(int)"));
static_assert(NamesFunction("CKeep::Run", "void (anonymous namespace)::CKeep::Run()"));
static_assert(NamesFunction(
    "TImageRef::Read", "static TImageRef<T> TImageRef<T>::Read(CSpriteCache*, const char*) [with T = CDIBSprite]"));
static_assert(NamesFunction("TBox::Open", "void TBox<int>::Open() [T = int]"));
static_assert(NamesFunction("CShown::Draw", "CShown::Draw()::<lambda()>"));
static_assert(NamesFunction("CShown::Draw", "auto CShown::Draw()::(anonymous class)::operator()() const"));
static_assert(NamesFunction("CPair::Get", "std::pair<int, int> CPair::Get() const"));
static_assert(!NamesFunction("CShown::Paint", "void CShown::Draw()"));
static_assert(!NamesFunction("CShown::Draw", "void CHidden::Draw()"));
static_assert(!NamesFunction("CShown::Dra", "void CShown::Draw()"));
static_assert(!NamesFunction("Draw", "void CShown::Draw()"));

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
