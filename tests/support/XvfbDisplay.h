#pragma once
// A virtual X display of a test's own, for the few tests that need the real window backend: Xvfb on
// a display number it finds free itself (-displayfd), one screen of the given size, no TCP. Tests
// skip when Xvfb is not installed (scripts/install-deps.sh installs it).
#include <memory>
#include <string>

#include "support/Process.h"

class XvfbDisplay {
public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N" once the server listens; empty when it could not be started (see error()).
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

    // Xvfb is on PATH.
    static bool Installed();

private:
    std::unique_ptr<test_process::Background> server_;
    std::string name_;
    std::string error_;
};
