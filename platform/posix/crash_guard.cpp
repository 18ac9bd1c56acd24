#include "platform/CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The handler runs here, so a fault caused by running out of stack can still be handled. Large
// enough for the handler under the sanitizers too.
constexpr size_t kAltStackSize = 256 * 1024;
alignas(16) char gAltStack[kAltStackSize];

struct sigaction gPrevious[std::size(kFaultSignals)];

sigjmp_buf gJump;
// Set while RunGuarded runs fn, on the thread named by gGuardedThread: a fault elsewhere is not ours.
volatile sig_atomic_t gArmed = 0;
volatile pid_t gGuardedThread = 0;
volatile sig_atomic_t gCaughtSignal = 0;

// RunGuarded keeps what it needs after the jump here rather than in locals a jump could clobber.
const std::function<void()>* gGuardedFn = nullptr;
std::string* gWhat = nullptr;

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    }
    return "signal";
}

void FaultHandler(int sig, siginfo_t* info, void*)
{
    if (gArmed && gGuardedThread == gettid()) {
        gArmed = 0;
        gCaughtSignal = sig;
        siglongjmp(gJump, 1);
    }
    // Not inside guarded code: give the fault to whoever handled it before us (the default action,
    // or a sanitizer's report). A fault from the processor happens again when the handler returns;
    // a sent signal has to be sent again.
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
    }
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

void Install()
{
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof(gAltStack);
    ss.ss_flags = 0;
    sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = FaultHandler;
    sa.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &sa, &gPrevious[i]);
}

// A page that faults on every access, for RaiseTestFault. Writing through a null pointer would be
// undefined behaviour the compiler and the sanitizers act on before the processor ever faults.
volatile int* FaultingAddress()
{
    static void* page = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    return static_cast<volatile int*>(page);
}

}  // namespace

void InstallCrashHandlers()
{
    // Sanitizer runtimes install their own fault handlers before main; installing ours later, on
    // first use, puts ours in front of theirs.
    static std::once_flag once;
    std::call_once(once, Install);
}

bool RunGuarded(const std::function<void()>& fn, std::string* what)
{
    InstallCrashHandlers();
    gGuardedFn = &fn;
    gWhat = what;
    // The signal mask is saved so that the jump out of the handler unblocks the caught signal.
    if (sigsetjmp(gJump, 1) != 0) {
        gArmed = 0;
        if (gWhat) *gWhat = SignalName(gCaughtSignal);
        return false;
    }
    gGuardedThread = gettid();
    gArmed = 1;
    try {
        (*gGuardedFn)();
    } catch (const std::exception& e) {
        gArmed = 0;
        if (gWhat) *gWhat = e.what();
        return false;
    } catch (...) {
        gArmed = 0;
        if (gWhat) *gWhat = "unknown exception";
        return false;
    }
    gArmed = 0;
    return true;
}

void RaiseTestFault(const std::string& kind)
{
    if (kind == "segv") {
        if (volatile int* p = FaultingAddress()) *p = 1;
        raise(SIGSEGV);
    } else if (kind == "fpe") {
        raise(SIGFPE);
    } else if (kind == "throw") {
        throw std::runtime_error("test fault");
    }
    throw std::invalid_argument("unknown test fault: " + kind);
}

}  // namespace platform
