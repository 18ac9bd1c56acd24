#include "support/XvfbDisplay.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

bool XvfbDisplay::Installed()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    }
    return false;
}

XvfbDisplay::XvfbDisplay(int width, int height)
{
    if (!Installed()) {
        error_ = "Xvfb is not installed";
        return;
    }
    test_process::Command cmd;
    // -displayfd 1: the server writes the display number it took to standard output once it listens.
    cmd.args = {"Xvfb",      "-displayfd", "1",
                "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
                "-nolisten", "tcp",        "-noreset"};
    server_ = std::make_unique<test_process::Background>(cmd);
    // A bound on how long a loaded machine may take to start a server, not a timing the test needs.
    for (int i = 0; i < 1000; ++i) {
        const std::string out = server_->ReadOut();
        if (out.find('\n') != std::string::npos) {
            name_ = ":" + out.substr(0, out.find('\n'));
            return;
        }
        if (!server_->Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "Xvfb did not start: " + server_->ReadErr();
    server_.reset();
}

XvfbDisplay::~XvfbDisplay()
{
    if (server_) server_->Stop();
}
