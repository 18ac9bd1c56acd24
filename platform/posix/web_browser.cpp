// The desktop's page opener, started with posix_spawnp and an argument vector: the address is one
// argument of its own, so nothing in it is ever read by a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/WebBrowser.h"

extern char** environ;

namespace platform {
namespace {

class DesktopWebBrowser final : public WebBrowser {
public:
    explicit DesktopWebBrowser(std::string program) : mProgram(std::move(program)) {}

    void Open(const std::string& url) override
    {
        std::vector<char*> argv = {const_cast<char*>(mProgram.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, mProgram.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
        // The opener hands the page to the browser and ends; its status is of no interest. The
        // waiting thread outlives no process that needs it: it only reaps the child.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    }

private:
    std::string mProgram;
};

}  // namespace

std::unique_ptr<WebBrowser> MakeDesktopWebBrowser(const std::string& program)
{
    return std::make_unique<DesktopWebBrowser>(program);
}

}  // namespace platform
