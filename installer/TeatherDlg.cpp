/*
 * Runs the installer's main menu as one painted picture whose buttons exist only as rectangles in
 * the settings. OnInitDialog reads both layouts and Layout picks one by the installed state;
 * Layout runs again when a child dialog ends with 1, since that state may have changed. The mouse
 * handlers turn the pointer's position into button states through HitTest, OnPaint composes
 * background and button cells in the offscreen image, and a completed click is posted as a command
 * for OnCommand to act on. Painting, hit testing and commands all read mActive, so Layout has to
 * come before them.
 */
#include "installer/TeatherDlg.h"

#include "base/ExecLog.h"
#include "installer/InstDlg.h"
#include "installer/SetupIds.h"
#include "installer/SetupPath.h"
#include "installer/SetupResources.h"
#include "installer/SetupText.h"
#include "installer/UnInstDlg.h"
#include "installer/UninstallRelaunch.h"
#include "platform/FileSystem.h"

namespace {

// Gives the caller a sprite of its own, or null; the members that take it are tested before they
// are drawn.
std::unique_ptr<CDIBSprite> ReadPicture(int id)
{
    auto sprite = std::make_unique<CDIBSprite>();
    SetupResource r = FindSetupResource(id);
    // A picture that cannot be read leaves the menu without it.
    if (r.size == 0 || !sprite->ReadMemory(r.data, r.size)) return nullptr;
    return sprite;
}

}  // namespace

// One index means the same button here, in ctrls, in mStates and in the sheet, so this order
// cannot change alone.
const int CTeatherDlg::kIds[kButtons] = {kIdMenuInstall, kIdMenuUninstall, kIdMenuDirectX, kIdMenuExit,
                                         kIdMenuStartGame};

CTeatherDlg::CTeatherDlg(SetupContext& context) : CSetupDlg(context) { AddExecLog("CTeatherDlg::CTeatherDlg"); }

CTeatherDlg::~CTeatherDlg() { AddExecLog("CTeatherDlg::~CTeatherDlg"); }

int CTeatherDlg::GetTemplateId()
{
    AddExecLog("CTeatherDlg::GetTemplateId");
    return kTemplateMenu;
}

intptr_t CTeatherDlg::OnInitDialog(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CTeatherDlg::OnInitDialog");
    CSetupDlg::OnInitDialog(wParam, lParam);
    // Both layouts are read up front, so Layout can switch later by moving mActive. It points into
    // one of these two objects, so Layout must follow whenever they are replaced.
    mInst = std::make_unique<TeatherDlgSetting>(false);
    mUninst = std::make_unique<TeatherDlgSetting>(true);
    ReadTeatherDlgSettings(mContext.IniPath(), *mInst, *mUninst);
    Layout();
    // The offscreen image takes the background's size, not the window's. It is made once, and
    // still fits after a later Layout because that reloads the same picture id. Without it OnPaint
    // draws nothing.
    if (mBackground) {
        mOffscreen = std::make_unique<CDIBImage>();
        if (!mOffscreen->Create(mBackground->GetWidth(), mBackground->GetHeight())) mOffscreen.reset();
    }
    mButtons = ReadPicture(kPictureButtons);
    mWnd->CentreOver(mParent);
    return 1;
}

void CTeatherDlg::Layout()
{
    AddExecLog("CTeatherDlg::Layout");
    mActive = mContext.registry->IsInstalled() ? mUninst.get() : mInst.get();
    mWnd->SetClientSize(mActive->dlg.width, mActive->dlg.height);
    mWnd->SetTitle(mActive->dlg.title);
    mBackground = ReadPicture(kPictureBackground);
    // The buttons are drawn, never shown as items.
    for (int id : kIds) mWnd->ShowItem(id, false);
    SetIcon();
    mWnd->Invalidate();
}

// Takes a real button index: HitTest's -1 has to be filtered out by the caller.
bool CTeatherDlg::Enabled(int button) const { return mActive->dlg.ctrls[button].enable != 0; }

intptr_t CTeatherDlg::OnPaint(uintptr_t, intptr_t)
{
    AddExecLog("CTeatherDlg::OnPaint");
    if (!mOffscreen) return 0;
    // The background goes first and covers the last frame, so the buttons are not blended over
    // their own earlier pictures.
    if (mBackground) mBackground->Copy(mOffscreen.get(), 0, 0, 0, 0, mBackground->GetWidth(), mBackground->GetHeight());
    if (mButtons) {
        for (int i = 0; i < kButtons; ++i) {
            const DlgCtrlSetting& c = mActive->dlg.ctrls[i];
            if (c.show == 0) continue;
            DIBVERTEX quad;
            // Each button owns five consecutive cells, one per State: button 2 under the pointer
            // is cell 5 * 2 + 1 = 11.
            mButtons->SetStretchVertex(&quad, 5 * i + mStates[i], c.x, c.y, c.width, c.height, 0xFFFFFFFFu);
            mButtons->StretchBltBlend(mOffscreen.get(), &quad, false);
        }
    }
    mWnd->DrawPicture(mOffscreen->GetPixels(), mOffscreen->GetWidth(), mOffscreen->GetHeight());
    return 0;
}

intptr_t CTeatherDlg::OnEraseBkgnd(uintptr_t, intptr_t)
{
    AddExecLog("CTeatherDlg::OnEraseBkgnd");
    return 1;
}

// Disabled buttons are hit too, which lets them show a hover cell of their own. With x = 10 and
// width = 100, both 10 and 110 hit; where two buttons share an edge, the lower index wins.
int CTeatherDlg::HitTest(int32_t x, int32_t y) const
{
    AddExecLog("CTeatherDlg::HitTest");
    for (int i = 0; i < kButtons; ++i) {
        const DlgCtrlSetting& c = mActive->dlg.ctrls[i];
        if (c.show != 0 && x >= c.x && x <= c.x + c.width && y >= c.y && y <= c.y + c.height) return i;
    }
    return -1;
}

void CTeatherDlg::Redraw() { mWnd->Invalidate(); }

intptr_t CTeatherDlg::OnMouseMove(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CTeatherDlg::OnMouseMove");
    mPointerX = platform::PointX(lParam);
    mPointerY = platform::PointY(lParam);
    // The button may have been released where this window did not hear of it. A move without the
    // primary button held drops the press, so coming back cannot complete a click.
    if (mPressed >= 0 && (wParam & platform::MouseButtonPrimary) == 0) mPressed = -1;
    for (int& s : mStates) s = kNormal;
    const int over = HitTest(mPointerX, mPointerY);
    if (mPressed < 0) {
        if (over >= 0) mStates[over] = Enabled(over) ? kOver : kDisabledOver;
    } else if (!Enabled(mPressed)) {
        mStates[mPressed] = kDisabledOver;
    } else {
        // A held button looks pressed only while the pointer is on it; slid off, it shows kOver,
        // and a release there does nothing.
        mStates[mPressed] = over == mPressed ? kPressed : kOver;
    }
    Redraw();
    return 0;
}

intptr_t CTeatherDlg::OnLButtonDown(uintptr_t, intptr_t lParam)
{
    AddExecLog("CTeatherDlg::OnLButtonDown");
    mPointerX = platform::PointX(lParam);
    mPointerY = platform::PointY(lParam);
    mPressedFlag = true;
    // Only remembers where the press began; OnLButtonUp decides whether it becomes a click. A
    // press beside the buttons leaves -1.
    mPressed = HitTest(mPointerX, mPointerY);
    if (mPressed >= 0) mStates[mPressed] = Enabled(mPressed) ? kPressed : kDisabledOver;
    Redraw();
    return 0;
}

intptr_t CTeatherDlg::OnLButtonUp(uintptr_t, intptr_t lParam)
{
    AddExecLog("CTeatherDlg::OnLButtonUp");
    mPointerX = platform::PointX(lParam);
    mPointerY = platform::PointY(lParam);
    mPressedFlag = false;
    if (mPressed >= 0) {
        // A click needs press and release on the same enabled button. It is posted, not run here,
        // so the state below is settled before a dialog opens or the menu closes.
        if (HitTest(mPointerX, mPointerY) == mPressed && Enabled(mPressed)) mWnd->PostCommand(kIds[mPressed]);
        mStates[mPressed] = Enabled(mPressed) ? kNormal : kDisabled;
    }
    mPressed = -1;
    Redraw();
    return 0;
}

intptr_t CTeatherDlg::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CTeatherDlg::OnCommand");
    const int id = static_cast<int>(wParam & 0xFFFF);
    switch (id) {
    case platform::kIdCancel:
    case kIdMenuExit:
        // With endConfEnable at 0 the test ends here and the menu closes without asking.
        if (mActive->endConfEnable == 0 ||
            mContext.toolkit->MessageBox(mWnd, mActive->endConfText, mActive->dlg.title, platform::BoxIcon::Question,
                                         platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes)
            mWnd->EndDialog(1);
        return 1;
    case kIdMenuInstall: {
        CInstDlg install(mContext);
        if (install.DoModalWithOptions(mWnd) == 1) Layout();
        return 1;
    }
    case kIdMenuUninstall:
        Uninstall();
        return 1;
    case kIdMenuStartGame:
        StartGame();
        return 1;
    case kIdMenuDirectX:
        StartDirectX();
        return 1;
    default:
        return CSetupDlg::OnCommand(wParam, lParam);
    }
}

void CTeatherDlg::Uninstall()
{
    AddExecLog("CTeatherDlg::Uninstall");
    // The installer in the install folder is among what goes: a temporary copy of it uninstalls.
    if (mContext.registry->IsRunningFromInstallFolder(mContext.programFolder)) {
        // On failure the user has already been told by RelaunchForUninstall, and the menu stays
        // open.
        if (RelaunchForUninstall(mContext, mWnd)) mWnd->EndDialog(1);
        return;
    }
    CUnInstDlg uninstall(mContext);
    if (uninstall.DoModal(mWnd) == 1) Layout();
}

void CTeatherDlg::StartGame()
{
    AddExecLog("CTeatherDlg::StartGame");
    std::string folder;
    // A missing path, an unusable folder or a missing game file leaves the menu open without a
    // message.
    if (!mContext.registry->GetInstPath(folder) || !setup_path::IsInstallFolder(folder)) return;
    const std::string game = folder + mContext.settings.gameFName;
    if (platform::StatPath(game) != platform::EntryKind::File) return;
    mContext.ReleaseInstance();
    mContext.toolkit->StartProgram({game, {}, folder, false});
    mWnd->EndDialog(1);
}

void CTeatherDlg::StartDirectX()
{
    AddExecLog("CTeatherDlg::StartDirectX");
    // Looked up beside the running installer, not in the install folder, so it works before
    // anything is installed.
    const std::string setup = mContext.programFolder + mContext.settings.directX;
    if (platform::StatPath(setup) != platform::EntryKind::File) {
        mContext.toolkit->MessageBox(mWnd, kTextNothingToSetUp, mActive->dlg.title, platform::BoxIcon::Information,
                                     platform::BoxButtons::Ok);
        return;
    }
    mContext.toolkit->StartProgram({setup, {}, mContext.programFolder, false});
    mWnd->EndDialog(1);
}

intptr_t CTeatherDlg::OnDestroy(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CTeatherDlg::OnDestroy");
    // A paint that comes after this finds no offscreen image and returns at once.
    mOffscreen.reset();
    mBackground.reset();
    mButtons.reset();
    return CSetupDlg::OnDestroy(wParam, lParam);
}
