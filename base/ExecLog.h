#pragma once
// The trace ring: every method records its class and method name ("CMainWindow::OnIdle") on entry;
// the last 256 names are written to "PLLog.txt" in the install folder only when a frame crashes.
// Any thread may call AddExecLog; it does not allocate and takes a short lock. The crash path
// (SaveExecLog from a fault handler) never waits on that lock forever.
#include <source_location>
#include <string_view>

// Starts tracing. False when it was already started (or its storage cannot be had).
bool InitExecLog();

// Records one text (cut to 1022 bytes). Does nothing while tracing is off. For texts that are not
// the calling method's name (the picture loader's error texts); methods use AddExecLog.
void AddExecLogText(const char* text);

namespace exec_log_detail {

// The unnamed namespace as GCC and clang write it in a signature.
inline constexpr std::string_view kUnnamedSpaces[] = {"{anonymous}::", "(anonymous namespace)::"};

consteval size_t UnnamedAt(std::string_view text, size_t i)
{
    for (std::string_view unnamed : kUnnamedSpaces) {
        if (text.substr(i).starts_with(unnamed)) return unnamed.size();
    }
    return 0;
}

// The name a trace call must give: from the compiler's signature of the calling function
// ("const uint8_t* CDIBCamera::Load(const uint8_t*, size_t)"), the qualified name before the
// parameter list without its return type ("CDIBCamera::Load"); for a lambda, the function that holds
// it. Template arguments are no part of it ("TImageRef<T>::Read" is traced as "TImageRef::Read"),
// nor is the unnamed namespace.
consteval bool NamesFunction(std::string_view name, std::string_view signature)
{
    // The parameter list is the first '(' that does not open the unnamed namespace.
    size_t paren = 0;
    for (; paren < signature.size(); ++paren) {
        if (const size_t skip = UnnamedAt(signature, paren)) {
            paren += skip - 1;
        } else if (signature[paren] == '(') {
            break;
        }
    }
    if (paren == signature.size()) return false;
    // Back to the space before the qualified name, over template arguments and the unnamed
    // namespace's parentheses.
    size_t start = paren;
    int depth = 0;
    while (start > 0) {
        const char c = signature[start - 1];
        if (c == '>' || c == ')') ++depth;
        if (c == '<' || c == '(') --depth;
        if (c == ' ' && depth == 0) break;
        --start;
    }
    const std::string_view qualified = signature.substr(start, paren - start);
    size_t at = 0;
    depth = 0;
    for (size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (depth == 0) {
            if (const size_t skip = UnnamedAt(qualified, i)) {
                i += skip - 1;
                continue;
            }
        }
        if (c == '<') ++depth;
        if (depth == 0) {
            if (at >= name.size() || name[at] != c) return false;
            ++at;
        }
        if (c == '>') --depth;
    }
    return at == name.size();
}

// Not constexpr: reaching it while a trace name is checked stops the compile here.
void TraceNameMustBeTheCallingClassAndMethod();

}  // namespace exec_log_detail

// The name a method traces, checked while compiling against the method that gives it: a literal
// that names another function (after a rename, or copied with its body) does not compile.
// Compilers without the source-location builtin (clang before 15, which the fuzz targets and
// clang-tidy may use) take the name unchecked; the game's builds check it.
class CTraceName {
public:
#if __has_builtin(__builtin_source_location)
    consteval CTraceName(const char* name, std::source_location where = std::source_location::current()) : mName(name)
    {
        if (!exec_log_detail::NamesFunction(name, where.function_name())) {
            exec_log_detail::TraceNameMustBeTheCallingClassAndMethod();
        }
    }
#else
    consteval CTraceName(const char* name) : mName(name) {}
#endif
    const char* Text() const { return mName; }

private:
    const char* mName;
};

// Records the calling method's name, "Class::Method" (a free function's own name), on entry.
inline void AddExecLog(CTraceName name) { AddExecLogText(name.Text()); }

// With a folder (engine path ending in '\'), writes folder + "PLLog.txt"; in every case stops
// tracing and empties the ring (InitExecLog may start it again). Returns true. Called on the main
// thread, also right after a fault handler has jumped out of a frame that may have been inside
// AddExecLog: when the calling thread holds the ring's lock it goes on without waiting, and when
// another thread keeps the lock beyond a short wait it goes on without it. A log that cannot be
// created is skipped silently.
bool SaveExecLog(const char* folder);

// Tests of the crash path only: takes the ring's lock on the calling thread and keeps it, as an
// AddExecLog interrupted by a fault would; ExecLogReleaseLockForTest gives it back.
void ExecLogHoldLockForTest();
void ExecLogReleaseLockForTest();
