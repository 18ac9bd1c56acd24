/*
 * Drives controls and whole in-game screens with a scripted player and reads back what they did.
 * In a ControlTest frame, Hold writes keys and pointer into the scripted input, the driven clock
 * moves on, the input polls them, and only then does the screen move, settle its focus and update.
 * InGameTest starts the application itself instead, after Prepare has let a derived test write its
 * files.
 */
#include "support/ControlFixture.h"

#include <cstring>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "support/PictureFiles.h"

namespace ctrl_fixture {

void PutSheet(const GameInstall& install, const std::string& name, int width, int height,
              const std::vector<SprtInfo>& cells, const std::function<uint32_t(int, int)>& pixel)
{
    picture_files::PutSheet(install.native(), name, width, height, cells, pixel);
}

void PutHitMap(const GameInstall& install, const std::string& name, const std::function<uint8_t(int, int)>& region)
{
    PutHitMapFile(install, name + ".DAT", region);
}

void PutHitMapFile(const GameInstall& install, const std::string& fileName,
                   const std::function<uint8_t(int, int)>& region)
{
    ASSERT_TRUE(
        archive_fixture::WriteBytes(install.native() + "/DATA/" + fileName, picture_files::HitMapBitmap(region)));
}

void Hold(const Held& held)
{
    namespace key = platform::key;
    // Each key of Held is written, the released ones too, so nothing stays down from the frame
    // before.
    platform::ScriptedInput& in = GameInstall::Input();
    in.SetKey(key::Return, held.enter);
    in.SetKey(key::Up, held.up);
    in.SetKey(key::Down, held.down);
    in.SetKey(key::Left, held.left);
    in.SetKey(key::Right, held.right);
    in.SetKey(key::Tab, held.tab);
    in.SetKey(key::LButton, held.lbutton);
    in.SetPointer(held.x, held.y);
}

void ControlTest::SetUp()
{
    GameInstall::Clock().Advance(600);  // past the dead time after the input started
}

void ControlTest::Poll(const Held& held)
{
    Hold(held);
    GameInstall::Clock().Advance(30);
    mFake.input.Poll();
}

void ControlTest::Frame(PanelScreen& screen, const Held& held, int32_t* requestAfterMove)
{
    Poll(held);
    screen.Move();
    if (requestAfterMove) *requestAfterMove = screen.GetForcusReq();
    screen.UpdateForcus();
    screen.Update();
}

std::vector<int> ControlTest::TakeSounds()
{
    std::vector<int> out;
    // Swapping with an empty vector hands over the record and clears it in one step.
    out.swap(mFake.sound.played);
    return out;
}

std::vector<std::string> ControlTest::TakeBoxes()
{
    std::vector<std::string> out;
    out.swap(mFake.errors.texts);
    return out;
}

void InGameTest::SetUp()
{
    Prepare();
    // A failed ASSERT in Prepare returns only from Prepare, so it is checked here before the
    // application starts on incomplete files.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(InitApp());
    // Start-up leaves the window's move and paint in the queue.
    platform::Message m;
    while (platform::Get().events->Peek(m)) {
        // A Quit message is taken off the queue but not passed to the window.
        if (m.id != platform::msg::Quit) GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
    }
    GameInstall::Clock().Advance(600);  // past the dead time after start-up
}

void InGameTest::TearDown() { ReleaseApp(); }

DIBCTRLINFO ControlTest::Record(const DIBCTRLINFO& base, const char* parts, int32_t id, int32_t x, int32_t y)
{
    DIBCTRLINFO r = base;
    // Copies at most size - 1 characters, so the last byte of parts keeps the value it has in
    // base.
    std::strncpy(r.parts, parts, sizeof r.parts - 1);
    r.id = id;
    r.x = x;
    r.y = y;
    return r;
}

}  // namespace ctrl_fixture
