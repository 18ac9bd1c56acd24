#pragma once
// The push button (control type 1): one cell of the parts sprite per state, drawn through a quad,
// blended or copied. A button may get a caption sprite of its own (InitCaption): the five state
// pictures stacked in one sprite, on which a screen writes text or draws pictures per state (the
// slots of the save/load screen); the button then draws from it. Main thread only.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBVertex.h"
#include "screens/DIBBaseCtrl.h"

class CDIBImage;
class CDIBSprite;
struct DIBFONT;

class CDIBButtonCtrl : public CDIBBaseCtrl {
public:
    // States, the index of the cell drawn.
    enum : int32_t { STATE_NORMAL = 0, STATE_FOCUS = 1, STATE_PUSH = 2, STATE_DISABLE = 3, STATE_DISABLE_FOCUS = 4 };
    static constexpr int kStates = 5;
    static constexpr size_t kSaveBytes = kBaseSaveBytes + kStates * 4 + 4;

    explicit CDIBButtonCtrl(CBaseGame* owner);
    ~CDIBButtonCtrl() override;

    // The common part; type 1; cells and blend flag from the record's button part; state 0 when
    // enabled, else 3. Every cell must lie inside the parts sprite: otherwise the read-error box
    // and false.
    bool Initialize(const DIBCTRLINFO* info) override;
    // The base, then the caption sprite back to the image cache.
    void Release() override;
    uint8_t* Save(uint8_t* dst, size_t capacity) override;
    const uint8_t* Load(const uint8_t* src, size_t length) override;
    // Hit map, else the quad.
    bool IsHit() override;
    // The quad of the state's cell at the position, from the caption sprite when there is one.
    void UpdateVertex() override;
    // Sets the state and the dirty flag whatever the value.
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
    bool OnKeyEnterUp() override;
    bool OnMouseLBtnDown() override;
    bool OnMouseLBtnUp() override;
    bool OnMouseMove() override;
    bool GetDrawRect(platform::Rect* rect) override;

    // Builds the caption sprite: the five state cells stacked top to bottom (normal first) at
    // x 0, as wide as the widest, registered in the image cache under a unique name. Any caption
    // made before is given back first. False, with no caption left, when a state cell does not
    // lie inside the parts sprite (after the read-error box), or the sprite cannot be made or
    // registered.
    bool InitCaption();
    // Copies the five state pictures from the parts sprite into the caption again, erasing what
    // was drawn on them. Nothing without a caption.
    void ResCaption();
    // Writes text on the picture of state (0..4) at (x, y) relative to it: with glyph set, the
    // anti-aliased glyph text (DrawString), else the laid-out text (DrawString2). Nothing without
    // a caption or for another state.
    void SetCaption(const DIBFONT* font, int32_t state, int32_t x, int32_t y, uint32_t color, const char* text,
                    bool glyph);
    // Blends image through quad, whose corners are relative to the state's picture, onto it.
    void SetCaption(int32_t state, CDIBImage* image, const DIBVERTEX* quad);

    // Diagnostics and tests.
    int32_t GetState() const { return mState; }
    const DIBVERTEX& GetVertex() const { return mVertex; }
    CDIBSprite* GetCaption() const { return mCaption.Get(); }

private:
    // 1 or 4 with the focus, 0 or 3 without, by enabled.
    void SetRestState();
    // The sprite the cells are drawn from.
    CDIBSprite* DrawSprite() const;
    void ReleaseCaption();
    // Top of state k's picture in the caption: the heights of the states before it.
    int32_t CaptionTop(int k) const;

    int32_t mCells[kStates] = {};
    int32_t mState = STATE_NORMAL;
    DIBVERTEX mVertex = {};
    CSpriteRef mCaption;  // made for this button alone: it leaves the cache with its last reference
    uint8_t mBlend = 0;
};
