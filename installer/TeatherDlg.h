#pragma once
// CTeatherDlg: the main menu. A picture with five drawn buttons (Install, Uninstall, DirectX, Exit,
// Start game) from the compiled-in background and button sheet; their places and flags come from
// TeatherDlg_uninst when the game is installed, else from TeatherDlg_inst.
#include <memory>

#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "installer/SetupDlg.h"

class CTeatherDlg : public CSetupDlg {
public:
    static constexpr int kButtons = 5;
    // Frame states of a button: cell 5i + state of the sheet.
    enum State { kNormal = 0, kOver = 1, kPressed = 2, kDisabled = 3, kDisabledOver = 4 };

    explicit CTeatherDlg(SetupContext& context);
    ~CTeatherDlg() override;

    intptr_t OnInitDialog(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnDestroy(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnPaint(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnEraseBkgnd(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnCommand(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnMouseMove(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnLButtonDown(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnLButtonUp(uintptr_t wParam, intptr_t lParam) override;
    int GetTemplateId() override;

    // The first shown button whose rectangle holds (x, y), edges included; -1 none.
    int HitTest(int32_t x, int32_t y) const;
    int GetState(int button) const { return mStates[button]; }
    bool IsUninstallLayout() const { return mActive == mUninst.get(); }

    // The items' ids in the order of the settings' buttons.
    static const int kIds[kButtons];

private:
    void Layout();
    void Redraw();
    bool Enabled(int button) const;
    void StartGame();
    void StartDirectX();
    void Uninstall();

    std::unique_ptr<TeatherDlgSetting> mInst;
    std::unique_ptr<TeatherDlgSetting> mUninst;
    const TeatherDlgSetting* mActive = nullptr;
    std::unique_ptr<CDIBImage> mOffscreen;
    std::unique_ptr<CDIBSprite> mBackground;
    std::unique_ptr<CDIBSprite> mButtons;
    bool mPressedFlag = false;
    int32_t mPointerX = 0;
    int32_t mPointerY = 0;
    int mPressed = -1;
    int mStates[kButtons] = {};
};
