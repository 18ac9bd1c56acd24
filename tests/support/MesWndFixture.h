#pragma once
// Test support for the message window: its sheets (window background and button cells, name
// plates, picture glyphs) and hit map written into a test install, a window whose protected
// steps a test can call, recorders for the voice player, the forced close and the scenario
// screen's side, and frames driven one at a time with scripted keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "screens/DIBMesWnd.h"
#include "screens/GameClose.h"
#include "screens/MesWndHost.h"
#include "screens/VoicePlayer.h"
#include "support/ControlFixture.h"

namespace meswnd_fixture {

// Shift-JIS of UTF-8 test text, by the platform's code-page conversion.
inline std::string Sj(const std::string& utf8)
{
    std::optional<std::string> s = platform::Utf8ToSjis(utf8);
    EXPECT_TRUE(s.has_value()) << utf8;
    return s.value_or("");
}

// The window sheet: cell 0 the 785 x 131 background (a pattern, so that text is told from it by
// colour), cells 1 to 67 of 20 x 10 for the buttons and the wait icon.
constexpr int kBackW = 785, kBackH = 131;
constexpr int kCellW = 20, kCellH = 10;
uint32_t BackgroundPixel(int x, int y);

// One item of a message: a text (UTF-8, turned into Shift-JIS) or a control code.
struct Item {
    bool text;
    std::string bytes;
    int32_t code;
};
inline Item T(const std::string& utf8) { return Item{true, Sj(utf8), 0}; }
inline Item Raw(const std::string& sjis) { return Item{true, sjis, 0}; }
inline Item C(int32_t code) { return Item{false, "", code}; }

// What the player does in one frame. Keys are held; "pressed" is the first frame they are down.
struct Keys {
    bool enter = false;
    bool lbutton = false;
    bool rbutton = false;
    bool ctrl = false;
    bool shift = false;
    int wheel = 0;  // a turn seen in this frame
    int x = 0;      // the pointer
    int y = 0;
};

class RecordingVoice : public IVoicePlayer {
public:
    bool Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        return true;
    }
    bool Play(uint32_t fadeIn, bool loop) override
    {
        calls.push_back("play " + std::to_string(fadeIn) + (loop ? " loop" : ""));
        return true;
    }
    void Stop(uint32_t fadeOut) override { calls.push_back("stop " + std::to_string(fadeOut)); }
    bool IsPlaying() const override { return false; }
    void SetMute(bool mute) override { calls.push_back(mute ? "mute 1" : "mute 0"); }
    void SetVolume(int index) override { calls.push_back("volume " + std::to_string(index)); }
    std::vector<std::string> calls;
};

class RecordingQuit : public IGameClose {
public:
    void PostQuit() override { ++count; }
    int count = 0;
};

class RecordingHost : public IMesWndHost {
public:
    void MakeSaveThumbnail() override { calls.push_back("thumbnail"); }
    bool QuickSave() override
    {
        calls.push_back("quick save");
        loadable = saves;
        return saves;
    }
    bool IsQuickLoadable() override { return loadable; }
    std::unique_ptr<CDIBBaseScreen> MakeQuickLoadScreen() override;
    const char* GetStartMusic() override { return startMusic.c_str(); }
    bool IsMusicPlaying(const char* name) override { return playing == name; }
    void OnUpdateValue(int32_t index, int32_t value) override
    {
        calls.push_back("value " + std::to_string(index) + " " + std::to_string(value));
    }

    ScreenServices* services = nullptr;
    std::vector<std::string> calls;
    bool saves = true;
    bool loadable = false;
    bool makesScreen = true;
    std::string startMusic;
    std::string playing;
};

// The window with its steps in reach of the tests.
class ProbeWnd : public CDIBMesWnd {
public:
    using CDIBMesWnd::CalcAutoTime;
    using CDIBMesWnd::CDIBMesWnd;
    using CDIBMesWnd::OnClickBLNEXTBTN;
    using CDIBMesWnd::OnClickBLPREVBTN;
    using CDIBMesWnd::OnClickQLOADBTN;
    using CDIBMesWnd::UpdateTextImage;
};

class MesWndTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the picture-glyph sheet "FONT" with cells of 8 x 8 (opaque white).
    void PutFontSheet(int cells);
    // A window, initialised, its input enabled and, unless told, opened (its slide run out).
    std::unique_ptr<ProbeWnd> Make(bool open = true);
    // One frame: the keys polled, then the window moves and draws into the back buffer.
    void Frame(ProbeWnd& wnd, const Keys& keys = {});
    void Frames(ProbeWnd& wnd, int n, const Keys& keys = {});
    // Collects the items and starts the message.
    void Start(ProbeWnd& wnd, const std::vector<Item>& items, int32_t number = 7);
    // Runs frames (Ctrl held) until the window is no longer busy; false when it never ends.
    bool RunThrough(ProbeWnd& wnd, int limit = 100);
    // A left click at (x, y) on a control: hover, press, release, and the two frames until its
    // handler has run; then, unless told, a frame with the pointer away.
    void Click(ProbeWnd& wnd, int x, int y, bool leave = true);

    // Pixels of the image whose alpha is not 0.
    static int OpaqueCount(CDIBImage* image);
    // The bounds of the image's region (its glyph box).
    static platform::Rect GlyphBox(CDIBImage* image);

    RecordingVoice mVoice;
    RecordingQuit mQuit;
    RecordingHost mHost;
    CDIBImage mTarget;
};

}  // namespace meswnd_fixture
