// The layers run one way. A table says which folders each folder of the tree may include from (its
// own and the layers its library links, as cmake/PelorusLibrary.cmake builds them); every include
// line of every source file is checked against it. A quoted include must start with a folder of
// the table that the including folder sees, and never climbs with "..". Only platform/ includes
// the headers of SDL2, FreeType, fontconfig, iconv, pixman, FFmpeg or GTK (the benchmark's pixman
// peers excepted). Outside the application, the tests, the benchmarks and the fuzz targets no file
// includes a screen's class but its own and the base screen's: screens make one another through the
// screen factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    const char* folder;
    std::vector<const char*> sees;  // the folders its files may include from, its own among them
};

// Lowest first. tests/ sees everything, its own support/ folder too.
const std::vector<Layer> kLayers = {
    {"platform", {"platform"}},
    {"base", {"platform", "base"}},
    {"graphics", {"platform", "base", "graphics"}},
    {"media", {"platform", "base", "graphics", "media"}},
    {"scenario", {"platform", "base", "graphics", "scenario"}},
    {"screens", {"platform", "base", "graphics", "media", "scenario", "screens"}},
    {"interpreter", {"platform", "base", "graphics", "media", "scenario", "screens", "interpreter"}},
    {"frame", {"platform", "base", "graphics", "media", "scenario", "screens", "interpreter", "frame"}},
    {"installer", {"platform", "base", "graphics", "installer"}},
    {"tools", {"platform", "base", "graphics", "scenario", "tools"}},
    {"bench",
     {"platform", "base", "graphics", "media", "scenario", "screens", "interpreter", "tools", "bench", "support"}},
    {"tests",
     {"platform", "base", "graphics", "media", "scenario", "screens", "interpreter", "frame", "installer", "tools",
      "support"}},
    {"fuzz",
     {"platform", "base", "graphics", "media", "scenario", "screens", "interpreter", "frame", "installer", "tools",
      "support"}},
};

// Folders of the tree that hold no C++ (or only the build's own files).
const std::set<std::string> kNoLayer = {"cmake", "demo", "docs", "scripts"};

// Beginnings of the header names of the libraries only the platform layer may use.
const std::vector<std::string> kPlatformLibraryHeaders = {
    "SDL",         "ft2build.h", "freetype/",   "fontconfig/", "iconv.h", "pixman", "libavformat/",
    "libavcodec/", "libavutil/", "libswscale/", "gtk/",        "gdk/",    "glib",
};

// The benchmarks that run pixman beside our pixel loops.
const std::set<std::string> kPixmanPeers = {"bench/pixels_bench.cpp", "bench/quad_bench.cpp"};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The delimiter ('"' or '<') and the name of an include line; false for any other line.
bool ParseInclude(const std::string& line, char& delimiter, std::string& name)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
    delimiter = line[i];
    const size_t end = line.find(delimiter == '"' ? '"' : '>', i + 1);
    if (end == std::string::npos) return false;
    name = line.substr(i + 1, end - i - 1);
    return true;
}

// The class name of a screen's header ("screens/DIBConfScreen.h": "DIBConfScreen"), or "".
std::string ScreenClassOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string file = name.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string suffix = "Screen.h";
    if (!StartsWith(file, "DIB") || file.size() < suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    return file.substr(0, file.size() - 2);
}

// The screen class a source file belongs to: its own header's, also for a file that holds one
// part of the class ("interpreter/DIBSnrBaseScreenFlow.cpp": "DIBSnrBaseScreen"), or "".
std::string OwnScreenClassOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t screen = file.find("Screen");
    if (!StartsWith(file, "DIB") || screen == std::string::npos) return "";
    return file.substr(0, screen + 6);
}

// Screens other screens derive from, whose headers their derived screens include.
const std::set<std::string> kBaseScreens = {"DIBBaseScreen", "DIBSnrBaseScreen"};

const Layer* FindLayer(const std::string& folder)
{
    for (const Layer& l : kLayers) {
        if (folder == l.folder) return &l;
    }
    return nullptr;
}

// What is wrong with one line of a file (path relative to the tree, first component its folder);
// empty when nothing is.
std::string IncludeFault(const std::string& path, const std::string& line)
{
    char delimiter = 0;
    std::string name;
    if (!ParseInclude(line, delimiter, name)) return "";
    const std::string folder = path.substr(0, path.find('/'));
    const Layer* layer = FindLayer(folder);
    if (!layer) return "is in no layer of the table";
    if (delimiter == '<') {
        const bool library = std::any_of(kPlatformLibraryHeaders.begin(), kPlatformLibraryHeaders.end(),
                                         [&](const std::string& p) { return StartsWith(name, p); });
        if (folder == "platform" || !library) return "";
        if (kPixmanPeers.count(path) && StartsWith(name, "pixman")) return "";
        return "includes a platform library's header <" + name + ">";
    }
    if (name.find("..") != std::string::npos) return "climbs out of its folder: \"" + name + "\"";
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return "names no folder: \"" + name + "\"";
    const std::string target = name.substr(0, slash);
    if (std::none_of(layer->sees.begin(), layer->sees.end(), [&](const char* s) { return target == s; })) {
        return "runs upward or sideways to " + target + "/: \"" + name + "\"";
    }
    const std::string screen = ScreenClassOf(name);
    // The application registers the screens; tests, fuzz targets and benchmarks make them to try them.
    if (folder != "frame" && folder != "tests" && folder != "fuzz" && folder != "bench" && !screen.empty() &&
        !kBaseScreens.count(screen) && OwnScreenClassOf(path) != screen) {
        return "includes another screen's class: \"" + name + "\"";
    }
    return "";
}

TEST(Layering, TheCheckCatchesEveryKindOfFault)
{
    struct Case {
        const char* path;
        const char* line;
        bool fault;
    };
    const Case cases[] = {
        {"graphics/DIBImage.cpp", "#include \"base/ExecLog.h\"", false},
        {"graphics/DIBImage.cpp", "#include \"graphics/DIBImage.h\"", false},
        {"graphics/DIBImage.cpp", "#include \"screens/DIBBaseScreen.h\"", true},
        {"graphics/DIBImage.cpp", "  #  include   \"frame/MainWindow.h\"  // spaced", true},
        {"base/Input.cpp", "#include \"graphics/ScreenSurface.h\"", true},
        {"scenario/SaveData.cpp", "#include \"media/FlowMusic.h\"", true},  // scenario does not link media
        {"screens/RootFlow.cpp", "#include \"media/FlowMusic.h\"", false},
        {"screens/RootFlow.cpp", "#include \"interpreter/Anything.h\"", true},
        {"frame/MainWindow.cpp", "#include \"screens/RootFlow.h\"", false},
        {"installer/Setup.cpp", "#include \"frame/App.h\"", true},
        {"installer/Setup.cpp", "#include \"screens/BaseGame.h\"", true},
        {"installer/Setup.cpp", "#include \"graphics/DIBImage.h\"", false},
        {"tools/PackCommand.cpp", "#include \"screens/DIBConfScreen.h\"", true},
        {"tools/PackCommand.cpp", "#include \"scenario/SnrFormat.h\"", false},
        {"graphics/DIBImage.cpp", "#include \"../screens/DIBBaseScreen.h\"", true},
        {"graphics/DIBImage.cpp", "#include \"graphics/../frame/App.h\"", true},
        {"graphics/DIBImage.cpp", "#include \"DIBImage.h\"", true},
        {"graphics/DIBImage.cpp", "#include \"support/GameInstall.h\"", true},
        {"tests/foo_test.cpp", "#include \"support/GameInstall.h\"", false},
        {"tests/foo_test.cpp", "#include \"frame/MainWindow.h\"", false},
        {"graphics/DIBImage.cpp", "#include <vector>", false},
        {"graphics/DIBImage.cpp", "#include <png.h>", false},
        {"graphics/DIBImage.cpp", "#include <SDL2/SDL.h>", true},
        {"screens/Foo.cpp", "#include <SDL.h>", true},
        {"base/Foo.cpp", "#include <ft2build.h>", true},
        {"base/Foo.cpp", "#include <fontconfig/fontconfig.h>", true},
        {"base/Foo.cpp", "#include <iconv.h>", true},
        {"media/Foo.cpp", "#include <libavcodec/avcodec.h>", true},
        {"installer/Foo.cpp", "#include <gtk/gtk.h>", true},
        {"platform/sdl/sdl_window.cpp", "#include <SDL2/SDL.h>", false},
        {"bench/pixels_bench.cpp", "#include <pixman.h>", false},
        {"bench/camera_bench.cpp", "#include <pixman.h>", true},
        {"bench/pixels_bench.cpp", "#include <SDL2/SDL.h>", true},
        {"cmake/empty.cpp", "#include \"base/ExecLog.h\"", true},
        {"graphics/DIBImage.cpp", "// #include \"screens/DIBBaseScreen.h\"", false},
        {"screens/DIBConfScreen.cpp", "#include \"screens/DIBConfScreen.h\"", false},
        {"screens/DIBConfScreen.cpp", "#include \"screens/DIBBaseScreen.h\"", false},
        {"screens/DIBConfScreen.cpp", "#include \"screens/DIBBlankScreen.h\"", true},
        {"screens/RootFlow.cpp", "#include \"screens/DIBConfScreen.h\"", true},
        {"interpreter/DIBScenarioScreen.cpp", "#include \"screens/DIBTitleScreen.h\"", true},
        {"interpreter/DIBSnrBaseScreenFlow.cpp", "#include \"interpreter/DIBSnrBaseScreen.h\"", false},
        {"interpreter/DIBSnrScreen.cpp", "#include \"interpreter/DIBSnrBaseScreen.h\"", false},
        {"interpreter/DIBSnrBaseScreen.cpp", "#include \"screens/DIBConfScreen.h\"", true},
        {"screens/DIBConfScreenSetup.cpp", "#include \"screens/DIBBlankScreen.h\"", true},
        {"frame/ScreenKinds.cpp", "#include \"screens/DIBConfScreen.h\"", false},
        {"tests/conf_screen_test.cpp", "#include \"screens/DIBConfScreen.h\"", false},
        {"bench/save_load_bench.cpp", "#include \"screens/DIBSaveLoadScreen.h\"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!IncludeFault(c.path, c.line).empty(), c.fault) << c.path << ": " << c.line;
    }
}

// Every folder of the tree that holds C++ is a layer of the table: a new folder cannot slip past.
TEST(Layering, EveryFolderWithCodeIsInTheTable)
{
    const fs::path root = PELORUS_SOURCE_DIR;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0 || kNoLayer.count(name)) continue;
        bool hasCode = false;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = e.path().extension().string();
            hasCode = hasCode || ext == ".cpp" || ext == ".h";
        }
        if (hasCode) {
            EXPECT_NE(FindLayer(name), nullptr) << name << "/ holds code but is no layer of the table";
        }
    }
}

// The tree, layer by layer.
TEST(Layering, NoIncludeRunsUpward)
{
    const fs::path root = PELORUS_SOURCE_DIR;
    size_t lines = 0;
    for (const Layer& layer : kLayers) {
        SCOPED_TRACE(layer.folder);
        const fs::path dir = root / layer.folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string path = fs::relative(e.path(), root).generic_string();
            std::ifstream in(e.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                if (line.find("include") == std::string::npos) continue;
                ++lines;
                const std::string fault = IncludeFault(path, line);
                EXPECT_TRUE(fault.empty()) << path << ":" << number << " " << fault;
            }
        }
    }
    EXPECT_GT(lines, 1000u) << "the walk found the tree's include lines";
}

}  // namespace
