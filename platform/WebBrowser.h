#pragma once
// The user's web browser, for the pages the game opens (the maker's support pages). One object in
// the platform services: the desktop's opener in a real session, a recorder in a headless one,
// which never starts a browser. Main thread.
#include <memory>
#include <string>
#include <vector>

namespace platform {

class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    // Asks for url to be shown and returns at once. A failure is not reported: the page simply
    // does not open.
    virtual void Open(const std::string& url) = 0;
};

// The desktop's opener: program (xdg-open unless a test names a stand-in, found on PATH) started
// through posix_spawn with the address as its one argument, never through a shell. A thread of
// its own waits for the program to end, so the caller never blocks and no child is left unreaped.
std::unique_ptr<WebBrowser> MakeDesktopWebBrowser(const std::string& program = "xdg-open");

// Headless: keeps every address asked for, in order.
class RecordingWebBrowser final : public WebBrowser {
public:
    void Open(const std::string& url) override { mOpened.push_back(url); }
    const std::vector<std::string>& Opened() const { return mOpened; }

private:
    std::vector<std::string> mOpened;
};

}  // namespace platform
