/*
 * Builds a message window over synthetic pictures and drives it frame by frame with scripted
 * input. SetUp connects the recorders to the services and writes the sheets and hit map, so it
 * must run before Make creates a window. Start queues a message, and Frame then feeds one set of
 * keys, advances the clocks, and moves and draws the window. RunThrough and Click are fixed
 * sequences of such frames. OpaqueCount and GlyphBox measure what was drawn.
 */
#include "support/MesWndFixture.h"

#include <cstdio>

#include "base/Input.h"
#include "graphics/DIBImage.h"
#include "platform/KeyCodes.h"
#include "platform/Region.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBBlankScreen.h"

namespace meswnd_fixture {

uint32_t BackgroundPixel(int x, int y)
{
    // Opaque, with red 3x and green 5y, each wrapped to a byte, over a fixed blue of 0x40: (100,
    // 60) gives 300 & 0xFF = 44 for both, so 0xFF2C2C40.
    return 0xFF000000u | static_cast<uint32_t>((x * 3) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 |
           0x40u;
}

std::unique_ptr<CDIBBaseScreen> RecordingHost::MakeQuickLoadScreen()
{
    // Recorded before the checks, so a refused request shows up in calls as well. The result is
    // null when makesScreen is off, services is unset or the screen fails to initialise.
    calls.push_back("quick load screen");
    if (!makesScreen || !services) return nullptr;
    auto screen = std::make_unique<CDIBBlankScreen>(*services);
    if (!screen->Initialize()) return nullptr;
    return screen;
}

void MesWndTest::SetUp()
{
    ControlTest::SetUp();
    host_.services = &services_;
    services_.voice = &voice_;
    services_.close = &quit_;
    ASSERT_TRUE(target_.Create(800, 600));

    std::vector<SprtInfo> cells{SprtInfo{0, 0, kBackW, kBackH, 0, 0}};
    // Cells run 39 to a row, 780 of the sheet's 800 pixels, starting below the background. Cell 39
    // is at (760, 140) and cell 40 wraps to (0, 152); the row pitch of 12 leaves two pixels
    // between rows.
    for (int k = 1; k <= 67; ++k) {
        cells.push_back(SprtInfo{static_cast<int16_t>((k - 1) % 39 * kCellW),
                                 static_cast<int16_t>(140 + (k - 1) / 39 * 12), kCellW, kCellH, 0, 0});
    }
    PutSheet("GAME_P", 800, 170, cells, [](int x, int y) {
        if (x < kBackW && y < kBackH) return BackgroundPixel(x, y);
        return 0xFF00C000u | static_cast<uint32_t>(x & 0xFF);
    });
    // Name plates: three cells of 100 x 20.
    std::vector<SprtInfo> plates;
    for (int n = 0; n < 3; ++n) plates.push_back(SprtInfo{0, static_cast<int16_t>(n * 20), 100, 20, 0, 0});
    // Green holds the sheet row, so the plates differ in colour: 0 to 19, 20 to 39 and 40 to 59.
    PutSheet("NAME_P", 100, 60, plates, [](int, int y) { return 0xFF000080u | static_cast<uint32_t>(y) << 8; });
    // The controls' regions at their default places.
    const MesWndSetup& setup = fake_.setups.mesWnd;
    // The value at a point is the number of the control whose box holds it, the lowest if boxes
    // overlap, and 255 where there is none.
    PutHitMap("GAME_C", [&setup](int x, int y) -> uint8_t {
        for (int id = 0; id < MesWndSetup::kControlCount; ++id) {
            const MesWndSetup::Control& c = setup.control[id];
            if (x >= c.x && x < c.x + kCellW && y >= c.y && y < c.y + kCellH) return static_cast<uint8_t>(id);
        }
        return 255;
    });
    std::rename((install_.native() + "/DATA/GAME_C.DAT").c_str(), (install_.native() + "/DATA/GAME_C.BMP").c_str());

    fake_.game.SetSnrName("MESTEST");
    fake_.game.ConfigData.textSpeed = 128;
    fake_.game.ConfigData.autoSpeed = 128;
    fake_.game.ConfigData.skipReadOnly = 1;
}

void MesWndTest::TearDown()
{
    // The scripted input is not a member of the fixture, so a key left held here could carry over
    // into the next test.
    platform::ScriptedInput& in = GameInstall::Input();
    for (uint8_t k : {platform::key::Control, platform::key::Shift, platform::key::RButton}) in.SetKey(k, false);
}

void MesWndTest::PutFontSheet(int count)
{
    std::vector<SprtInfo> cells;
    for (int i = 0; i < count; ++i) cells.push_back(SprtInfo{static_cast<int16_t>(i * 8), 0, 8, 8, 0, 0});
    PutSheet("FONT", 8 * count, 8, cells, [](int, int) { return 0xFFFFFFFFu; });
}

std::unique_ptr<ProbeWnd> MesWndTest::Make(bool open)
{
    auto wnd = std::make_unique<ProbeWnd>(services_, nullptr, &host_);
    EXPECT_TRUE(wnd->Initialize());
    // The window is put in the closed state first, so Open has a slide to run. That slide advances
    // only with frames; 100 is the cap that keeps a stuck one from hanging the test.
    wnd->Close(false);
    wnd->SetInputEnabled(true);
    if (open) {
        wnd->Open(true);
        for (int i = 0; i < 100 && wnd->IsMoveOpenClose(); ++i) Frame(*wnd);
        EXPECT_FALSE(wnd->IsMoveOpenClose());
    }
    return wnd;
}

void MesWndTest::Frame(ProbeWnd& wnd, const Keys& keys)
{
    namespace key = platform::key;
    platform::ScriptedInput& in = GameInstall::Input();
    // Each key is set to its state for this frame, so one missing from keys is released. Input has
    // to be complete before Poll, and Poll has to come before Move, for the window to act on it in
    // the same frame.
    in.SetKey(key::Return, keys.enter);
    in.SetKey(key::LButton, keys.lbutton);
    in.SetKey(key::RButton, keys.rbutton);
    in.SetKey(key::Control, keys.ctrl);
    in.SetKey(key::Shift, keys.shift);
    in.SetPointer(keys.x, keys.y);
    if (keys.wheel != 0) fake_.input.OnMouseWheel(0, static_cast<int16_t>(keys.wheel), platform::Point{});
    // The clock and the back buffer advance by the same 30, so both agree on how long the frame
    // took.
    GameInstall::Clock().Advance(30);
    fake_.input.Poll();
    fake_.backBuffer.NextFrame(30);
    wnd.Move();
    wnd.Draw(&target_);
}

void MesWndTest::Frames(ProbeWnd& wnd, int n, const Keys& keys)
{
    // The keys stay down for the whole run, so a key counts as pressed in the first frame at most.
    for (int i = 0; i < n; ++i) Frame(wnd, keys);
}

void MesWndTest::Start(ProbeWnd& wnd, const std::vector<Item>& items, int32_t number)
{
    for (const Item& item : items) {
        if (item.text) {
            EXPECT_TRUE(wnd.AddOutString(item.bytes.c_str()));
        } else {
            EXPECT_TRUE(wnd.AddOutFunc(item.code));
        }
    }
    // The items have to be queued before this call, which starts the message they form.
    EXPECT_TRUE(wnd.OutStart(number));
}

bool MesWndTest::RunThrough(ProbeWnd& wnd, int limit)
{
    Keys ctrl;
    ctrl.ctrl = true;
    for (int i = 0; i < limit && wnd.IsBusy(); ++i) Frame(wnd, ctrl);
    // Without this frame the next step of the test would begin with Ctrl still held. The result is
    // taken after it.
    Frame(wnd);  // Ctrl up
    return !wnd.IsBusy();
}

void MesWndTest::Click(ProbeWnd& wnd, int x, int y, bool leave)
{
    Keys at;
    at.x = x;
    at.y = y;
    Keys down = at;
    down.lbutton = true;
    // Hovering with the button up makes the next frame a new press on a control the pointer is
    // already over.
    Frame(wnd, at);
    Frame(wnd, down);
    Frame(wnd, at);         // released: decided
    Frame(wnd, at);         // the clicked flag is set
    Frame(wnd, at);         // the window runs the handler
    if (leave) Frame(wnd);  // the pointer leaves the control
}

int MesWndTest::OpaqueCount(CDIBImage* image)
{
    int n = 0;
    const uint32_t* p = image->GetPixels();
    // The comparison adds 1 for each pixel with a nonzero alpha, so partly transparent pixels
    // count too.
    for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) n += (p[i] >> 24) != 0;
    return n;
}

platform::Rect MesWndTest::GlyphBox(CDIBImage* image)
{
    platform::Region* region = image->GetRGN();
    // An image without a region gives a default rectangle instead of a null dereference.
    return region ? region->Bounds() : platform::Rect{};
}

}  // namespace meswnd_fixture
