/*
 * Loads real shared objects through DynamicLibrary and checks what opens, what is refused and what
 * Symbol gives back. Two plug-in paths are shared by the suite: they are filled once before the
 * first test, from build macros or by running g++, and stay empty when neither works. SetUp runs
 * before each test and skips it if either path is empty, so the test bodies can rely on both. The
 * folder used for compiling is deleted when the suite ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/DynamicLibrary.h"

namespace {

namespace fs = std::filesystem;
using platform::DynamicLibrary;

// The stand-in plug-ins come from the build (tests/plugin); without them they are compiled here
// from the same sources when a compiler is at hand.
class DynamicLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#if defined(PELORUS_TEST_PLUGIN) && defined(PELORUS_TEST_PLUGIN_UNRESOLVED)
        sPlugin = PELORUS_TEST_PLUGIN;
        sUnresolved = PELORUS_TEST_PLUGIN_UNRESOLVED;
#else
        // mkdtemp overwrites the X characters in place, so the template must be a writable string.
        // If it fails, both paths stay empty and the tests are skipped.
        std::string tmpl = (fs::temp_directory_path() / "pelorus-dl-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        sBuildDir = tmpl;
        const fs::path src = fs::path(PELORUS_SOURCE_DIR) / "tests" / "plugin";
        if (Compile(src / "test_plugin.cpp", sBuildDir / "test_plugin.so"))
            sPlugin = (sBuildDir / "test_plugin.so").string();
        if (Compile(src / "unresolved_plugin.cpp", sBuildDir / "unresolved_plugin.so"))
            sUnresolved = (sBuildDir / "unresolved_plugin.so").string();
#endif
    }
    static void TearDownTestSuite()
    {
        if (!sBuildDir.empty()) fs::remove_all(sBuildDir);
    }

    void SetUp() override
    {
        if (sPlugin.empty() || sUnresolved.empty()) GTEST_SKIP() << "no test plug-in built and no g++ to build one";
    }

    // Runs g++ directly, without a shell, so spaces in a path need no quoting. True means the
    // child exited normally with status 0.
    static bool Compile(const fs::path& source, const fs::path& output)
    {
        std::vector<std::string> args = {"g++", "-shared", "-fPIC", "-o", output.string(), source.string()};
        // These pointers borrow the buffers of args, so args must outlive the exec call and not
        // change after this.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            execvp(argv[0], argv.data());
            // Reached only when exec fails. _exit keeps the forked child from running the test
            // program's exit handlers; 127 makes Compile return false.
            _exit(127);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static inline std::string sPlugin;
    static inline std::string sUnresolved;
    static inline fs::path sBuildDir;
};

TEST_F(DynamicLibraryTest, CallsExportsAndMissesAbsentOnes)
{
    DynamicLibrary lib;
    ASSERT_TRUE(lib.Open(sPlugin));
    EXPECT_TRUE(lib.IsOpen());

    using InitFn = void (*)(uint32_t);
    using ReleaseFn = void (*)();
    using StateFn = uint32_t (*)();
    auto init = reinterpret_cast<InitFn>(lib.Symbol("PLDInitialize"));
    auto release = reinterpret_cast<ReleaseFn>(lib.Symbol("PLDRelease"));
    auto state = reinterpret_cast<StateFn>(lib.Symbol("TestPluginState"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(release, nullptr);
    ASSERT_NE(state, nullptr);
    init(0x1234);
    release();
    EXPECT_EQ(state(), 0x11234u);

    EXPECT_EQ(lib.Symbol("PLDOnLayOverlap"), nullptr);
    // Loaded locally: its exports do not join the program's global symbols.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "TestPluginState"), nullptr);

    lib.Close();
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(lib.Symbol("PLDInitialize"), nullptr);
}

TEST_F(DynamicLibraryTest, RefusesWhatIsNotAnAbsolutePathToALoadableLibrary)
{
    // Names the same file that opens by its absolute path, so a refusal can only come from the
    // form of the path.
    const std::string relative = fs::relative(sPlugin, fs::current_path()).string();
    const std::string missing = (fs::path(sPlugin).parent_path() / "PLDebug.so").string();
    // libc.so.6 is found on the library search path; a bare name must not be.
    for (const std::string& path : {std::string(), std::string("libc.so.6"), relative, missing, sUnresolved}) {
        SCOPED_TRACE(path);
        DynamicLibrary lib;
        EXPECT_FALSE(lib.Open(path));
        EXPECT_FALSE(lib.IsOpen());
        EXPECT_EQ(lib.Symbol("PLDRelease"), nullptr);
    }
}

}  // namespace
