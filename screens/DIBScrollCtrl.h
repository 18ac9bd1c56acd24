#pragma once
// The slider (control type 3): a bar cell and a thumb cell of the parts sprite, horizontal or
// vertical, with an integer value between a minimum at the start of the track (left or top) and
// a maximum at its end; the maximum may be the smaller, which runs the slider backwards. Margins
// at both ends of the bar cell shorten the track. The value follows the mouse while the thumb is
// dragged and steps by one with the arrows along the axis; the arrows across the axis move the
// focus. The clicked flag also reports a change of the value, in the frame of the change.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBVertex.h"
#include "screens/DIBBaseCtrl.h"

class CDIBImage;

class CDIBScrollCtrl : public CDIBBaseCtrl {
public:
    enum : int32_t { HORIZONTAL = 0, VERTICAL = 1 };
    static constexpr int kStates = 5;
    static constexpr int kFrames = 10;
    static constexpr size_t kSaveBytes = kBaseSaveBytes + kFrames * 4 + 7 * 4;

    explicit CDIBScrollCtrl(CBaseGame* owner);
    ~CDIBScrollCtrl() override;

    // The common part; type 3; frames, value (not clamped), orientation, range and margins from
    // the record's scroll part; state 0 when enabled, else 3. Every frame cell must lie inside
    // the parts sprite: otherwise the read-error box and false.
    bool Initialize(const DIBCTRLINFO* info) override;
    uint8_t* Save(uint8_t* dst, size_t capacity) override;
    const uint8_t* Load(const uint8_t* src, size_t length) override;
    // Hit map, else the bar quad.
    bool IsHit() override;
    // The bar quad at the position, the thumb quad centred on the track point of the value.
    void UpdateVertex() override;
    // Only a change of the value does anything.
    void SetEnable(bool enable) override;
    void UpdateRGN(CDIBImage* image) override;
    void Draw(CDIBImage* target, bool force) override;
    // The bar, then the thumb, blended.
    void Blt(CDIBImage* target) override;
    bool OnGetForcus() override;
    bool OnKillForcus() override;
    // Drops the focus every frame while input is disabled.
    void OnLockInput() override;
    bool OnChangeInputType() override;
    bool OnKeyEnterDown() override;
    bool OnKeyEnterUp() override;
    // Along the axis a step toward the minimum (left, up) or the maximum (right, down), reported
    // at once through the clicked flag, also when held at an end; across it the focus moves.
    bool OnKeyUpBtn() override;
    bool OnKeyDownBtn() override;
    bool OnKeyLeftBtn() override;
    bool OnKeyRightBtn() override;
    // A press on the slider takes the value of the cursor at once (reported on the release).
    bool OnMouseLBtnDown() override;
    // While the press is held the value follows the cursor along the axis.
    bool OnMouseMove() override;
    bool GetDrawRect(platform::Rect* rect) override;

    virtual int32_t GetScrollPos();
    // The value, clamped into the range; reported through the clicked flag. True.
    virtual bool SetScrollPos(int32_t value);
    // The value a cursor position stands for, clamped into the range.
    int32_t CalcScrollPos(int32_t px, int32_t py);

    // Diagnostics and tests.
    int32_t GetState() const { return mState; }
    const DIBVERTEX& GetBarVertex() const { return mBar; }
    const DIBVERTEX& GetThumbVertex() const { return mThumb; }

private:
    // One step toward the end, not past it: dirty and reported.
    void StepToward(bool towardMax);
    int32_t FocusState() const { return mEnable ? 1 : 4; }
    int32_t RestState() const { return mEnable ? 0 : 3; }

    int32_t mFrames[kFrames] = {};
    int32_t mState = 0;
    int32_t mValue = 0;
    int32_t mOrientation = HORIZONTAL;
    int32_t mMin = 0;
    int32_t mMax = 0;
    int32_t mStartMargin = 0;
    int32_t mEndMargin = 0;
    DIBVERTEX mBar = {};
    DIBVERTEX mThumb = {};
};
