#pragma once
// The check box (control type 2): a button whose decision flips a checked flag. Ten cells, the
// five button states unchecked (0 to 4) and the same five checked (5 to 9), always blended.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBVertex.h"
#include "screens/DIBBaseCtrl.h"

class CDIBImage;

class CDIBCheckCtrl : public CDIBBaseCtrl {
public:
    static constexpr int kCells = 10;
    static constexpr int32_t kCheckedRow = 5;  // added to a state while checked
    static constexpr size_t kSaveBytes = kBaseSaveBytes + kCells * 4 + 4 + 1;

    explicit CDIBCheckCtrl(CBaseGame* owner);
    ~CDIBCheckCtrl() override;

    // The common part; type 2; the ten cells and the checked flag from the record's check part;
    // state 0 or 3 (by enabled), plus 5 when checked. Every cell must lie inside the parts sprite:
    // otherwise the read-error box and false.
    bool Initialize(const DIBCTRLINFO* info) override;
    uint8_t* Save(uint8_t* dst, size_t capacity) override;
    const uint8_t* Load(const uint8_t* src, size_t length) override;
    // Hit map, else the quad.
    bool IsHit() override;
    void UpdateVertex() override;
    // Only a change of the value does anything (the dirty flag included).
    void SetEnable(bool enable) override;
    void UpdateRGN(CDIBImage* image) override;
    void Draw(CDIBImage* target, bool force) override;
    void Blt(CDIBImage* target) override;
    bool OnGetForcus() override;
    bool OnKillForcus() override;
    // Drops the focus every frame while input is disabled.
    void OnLockInput() override;
    bool OnChangeInputType() override;
    bool OnKeyEnterDown() override;
    // A decision: the box flips.
    bool OnKeyEnterUp() override;
    bool OnMouseLBtnDown() override;
    // A decision (released over the focused box) flips it; a release over a box that had no
    // focus decides nothing and leaves it as it was.
    bool OnMouseLBtnUp() override;
    bool OnMouseMove() override;
    bool GetDrawRect(platform::Rect* rect) override;

    virtual bool IsCheck();
    // Checked flag; dirty; state 5 or 8 when checked, 0 or 3 when not (by enabled), whatever the
    // focus.
    virtual void SetCheck(bool check);

    // Diagnostics and tests.
    int32_t GetState() const { return mState; }
    const DIBVERTEX& GetVertex() const { return mVertex; }

private:
    int32_t Row() const { return mCheck ? kCheckedRow : 0; }
    // 1 or 4 (by enabled) plus the row.
    int32_t FocusState() const;
    // 0 or 3 (by enabled) plus the row.
    int32_t RestState() const;

    int32_t mCells[kCells] = {};
    int32_t mState = 0;
    uint8_t mCheck = 0;
    DIBVERTEX mVertex = {};
};
