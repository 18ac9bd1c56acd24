// The desktop's page opener with a stand-in program: the address reaches it as its one argument,
// untouched by any shell, and Open returns before the program has done anything; a program that
// cannot be started is no error. The headless form only records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/WebBrowser.h"
#include "support/ArchiveFixture.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(WebBrowser, TheAddressIsOneArgumentAndOpenDoesNotWait)
{
    archive_fixture::TempDir dir;
    const std::string d = dir.native();
    // The stand-in waits (at most ten seconds) for the test to say go, which it can only do once
    // Open has returned; then it writes its argument count and its first argument.
    const std::string script = d + "/opener";
    ASSERT_TRUE(archive_fixture::WriteBytes(script,
                                            "#!/bin/sh\n"
                                            "i=0\n"
                                            "while [ ! -e '" +
                                                d +
                                                "/go' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                                                "printf '%s\\n%s' \"$#\" \"$1\" > '" +
                                                d +
                                                "/args.tmp'\n"
                                                "mv '" +
                                                d + "/args.tmp' '" + d + "/args'\n"));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);

    const std::string url = "https://support.example.com/a b;touch " + d + "/shell&$(touch " + d + "/shell)'\"";
    std::unique_ptr<platform::WebBrowser> browser = platform::MakeDesktopWebBrowser(script);
    browser->Open(url);
    ASSERT_TRUE(archive_fixture::WriteBytes(d + "/go", ""));
    for (int i = 0; i < 200 && !Exists(d + "/args"); ++i) usleep(50000);
    ASSERT_TRUE(Exists(d + "/args")) << "the opener never ran";
    EXPECT_EQ(archive_fixture::ReadBytes(d + "/args"), "1\n" + url);
    EXPECT_FALSE(Exists(d + "/shell")) << "nothing of the address was run";
}

TEST(WebBrowser, AnOpenerThatCannotStartIsNoError)
{
    std::unique_ptr<platform::WebBrowser> browser = platform::MakeDesktopWebBrowser("/nonexistent/opener");
    browser->Open("https://support.example.com/top.html");
    platform::RecordingWebBrowser recorder;
    recorder.Open("a");
    recorder.Open("b");
    EXPECT_EQ(recorder.Opened(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
