/*
 * Runs a five-state push button whose state number picks the cell drawn. Handlers that set a state
 * first let CDIBBaseCtrl judge the event and leave the state alone when it refuses. UpdateVertex
 * turns state, position and colour into the one quad that hit testing, dirty marking and drawing
 * share. UpdateRGN has to run before Draw, because Draw clears the update flag that UpdateRGN
 * tests. InitCaption swaps the parts sprite for a private copy of the five pictures, on which the
 * SetCaption functions draw.
 */
#include "screens/DIBButtonCtrl.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "base/ExecLog.h"
#include "base/Input.h"
#include "base/LittleEndian.h"
#include "graphics/DIBFont.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"
#include "screens/ScreenServices.h"

CDIBButtonCtrl::CDIBButtonCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

CDIBButtonCtrl::~CDIBButtonCtrl() { CDIBButtonCtrl::Release(); }

bool CDIBButtonCtrl::Initialize(const DIBCTRLINFO* info)
{
    AddExecLog("CDIBButtonCtrl::Initialize");
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = DIBCTRL_BUTTON;
    std::copy(std::begin(info->button.cells), std::end(info->button.cells), mCells);
    mBlend = info->button.blend;
    // The cells come from setup files and scenarios: each must be a picture of the sprite.
    if (!CheckCells(mCells, kStates, "CDIBButtonCtrl")) return false;
    mState = mEnable ? STATE_NORMAL : STATE_DISABLE;
    mUpdate = 1;
    // The quad must exist before the first frame: IsHit and the first AddDirty in UpdateRGN read
    // it as it stands.
    UpdateVertex();
    return true;
}

void CDIBButtonCtrl::Release()
{
    AddExecLog("CDIBButtonCtrl::Release");
    CDIBBaseCtrl::Release();
    ReleaseCaption();
}

void CDIBButtonCtrl::ReleaseCaption()
{
    AddExecLog("CDIBButtonCtrl::ReleaseCaption");
    mCaption.Reset();
}

uint8_t* CDIBButtonCtrl::Save(uint8_t* dst, size_t capacity)
{
    AddExecLog("CDIBButtonCtrl::Save");
    // Checked against the whole record, base part included, so a buffer that is too small is
    // refused before a single byte is written.
    if (capacity < kSaveBytes) return nullptr;
    CLittleEndianWriter out(CDIBBaseCtrl::Save(dst, capacity), kSaveBytes - kBaseSaveBytes);
    for (int32_t cell : mCells) out.I32(cell);
    out.I32(mState);
    return out.End();
}

const uint8_t* CDIBButtonCtrl::Load(const uint8_t* src, size_t length)
{
    AddExecLog("CDIBButtonCtrl::Load");
    if (src == nullptr || length < kSaveBytes) return nullptr;
    // The button's own fields are checked before anything is taken over.
    CLittleEndianReader in(src + kBaseSaveBytes, kSaveBytes - kBaseSaveBytes);
    int32_t cells[kStates];
    for (int32_t& cell : cells) cell = in.I32();
    const int32_t state = in.I32();
    // The state later indexes mCells, so only 0 to 4 may pass. The base Load stands last in the
    // condition because it changes the control; a bad state stops the evaluation before it.
    if (state < 0 || state >= kStates || !CDIBBaseCtrl::Load(src, length)) return nullptr;
    std::copy(std::begin(cells), std::end(cells), mCells);
    mState = state;
    // The quad is not part of the record; it is rebuilt from the loaded cells and state and the
    // base's position.
    UpdateVertex();
    return in.End();
}

bool CDIBButtonCtrl::IsHit()
{
    AddExecLog("CDIBButtonCtrl::IsHit");
    return IsHitQuad(mVertex);
}

// The caption wins over the parts sprite once it exists. Callers can use the same cell numbers
// with either, because InitCaption files each picture under its number in the parts sprite.
CDIBSprite* CDIBButtonCtrl::DrawSprite() const
{
    AddExecLog("CDIBButtonCtrl::DrawSprite");
    return mCaption ? mCaption.Get() : mParts.Get();
}

void CDIBButtonCtrl::UpdateVertex()
{
    AddExecLog("CDIBButtonCtrl::UpdateVertex");
    if (CDIBSprite* sprite = DrawSprite()) sprite->SetVertex(&mVertex, mCells[mState], mPos.x, mPos.y, mColor);
}

void CDIBButtonCtrl::SetRestState()
{
    AddExecLog("CDIBButtonCtrl::SetRestState");
    if (mForcus) {
        mState = mEnable ? STATE_FOCUS : STATE_DISABLE_FOCUS;
    } else {
        mState = mEnable ? STATE_NORMAL : STATE_DISABLE;
    }
}

void CDIBButtonCtrl::SetEnable(bool enable)
{
    AddExecLog("CDIBButtonCtrl::SetEnable");
    CDIBBaseCtrl::SetEnable(enable);
    SetRestState();
}

void CDIBButtonCtrl::UpdateRGN(CDIBImage* image)
{
    AddExecLog("CDIBButtonCtrl::UpdateRGN");
    // With an image, an unchanged button adds nothing. A null image passes this test whatever the
    // flag says.
    if (image && !mUpdate) return;
    // The old quad goes in before UpdateVertex overwrites it, so that the place the button leaves
    // is repainted too. Moved from x 100 to x 140, it marks both places; just hidden, it marks
    // only the old one.
    AddDirty(image, mVertex);
    if (!mShow) return;
    UpdateVertex();
    AddDirty(image, mVertex);
}

void CDIBButtonCtrl::Draw(CDIBImage* target, bool force)
{
    AddExecLog("CDIBButtonCtrl::Draw");
    if (mUpdate || force) Blt(target);
    // Cleared even when Blt drew nothing, as for a hidden button, so each change is handled once.
    mUpdate = 0;
}

void CDIBButtonCtrl::Blt(CDIBImage* target)
{
    AddExecLog("CDIBButtonCtrl::Blt");
    CDIBSprite* sprite = DrawSprite();
    if (!mShow || !sprite || !target) return;
    if (mBlend) {
        sprite->StretchBltBlend(target, &mVertex, false);
    } else {
        sprite->StretchBltCopy(target, &mVertex, false);
    }
}

bool CDIBButtonCtrl::GetDrawRect(platform::Rect* rect)
{
    AddExecLog("CDIBButtonCtrl::GetDrawRect");
    if (!DrawSprite()) return false;
    *rect = QuadBox(mVertex);
    return true;
}

bool CDIBButtonCtrl::OnGetForcus()
{
    AddExecLog("CDIBButtonCtrl::OnGetForcus");
    if (!CDIBBaseCtrl::OnGetForcus()) return false;
    mState = mEnable ? STATE_FOCUS : STATE_DISABLE_FOCUS;
    return true;
}

bool CDIBButtonCtrl::OnKillForcus()
{
    AddExecLog("CDIBButtonCtrl::OnKillForcus");
    if (!CDIBBaseCtrl::OnKillForcus()) return false;
    mState = mEnable ? STATE_NORMAL : STATE_DISABLE;
    return true;
}

void CDIBButtonCtrl::OnLockInput()
{
    AddExecLog("CDIBButtonCtrl::OnLockInput");
    OnKillForcus();
}

bool CDIBButtonCtrl::OnChangeInputType()
{
    AddExecLog("CDIBButtonCtrl::OnChangeInputType");
    if (!CDIBBaseCtrl::OnChangeInputType()) return false;
    mState = mEnable ? STATE_NORMAL : STATE_DISABLE;
    return true;
}

bool CDIBButtonCtrl::OnKeyEnterDown()
{
    AddExecLog("CDIBButtonCtrl::OnKeyEnterDown");
    if (!CDIBBaseCtrl::OnKeyEnterDown()) return false;
    mState = STATE_PUSH;
    return true;
}

bool CDIBButtonCtrl::OnKeyEnterUp()
{
    AddExecLog("CDIBButtonCtrl::OnKeyEnterUp");
    if (!CDIBBaseCtrl::OnKeyEnterUp()) return false;
    mState = STATE_FOCUS;
    return true;
}

bool CDIBButtonCtrl::OnMouseLBtnDown()
{
    AddExecLog("CDIBButtonCtrl::OnMouseLBtnDown");
    if (!CDIBBaseCtrl::OnMouseLBtnDown()) return false;
    mState = STATE_PUSH;
    return true;
}

bool CDIBButtonCtrl::OnMouseLBtnUp()
{
    AddExecLog("CDIBButtonCtrl::OnMouseLBtnUp");
    // The base drops the focus (state 0 or 3) and asks it back when hit (state 1 in UpdateForcus).
    return CDIBBaseCtrl::OnMouseLBtnUp();
}

bool CDIBButtonCtrl::OnMouseMove()
{
    AddExecLog("CDIBButtonCtrl::OnMouseMove");
    if (!CDIBBaseCtrl::OnMouseMove()) return false;
    // A press held on the button: pressed while the cursor is on it, normal while dragged off.
    if (mpParent->IsLockInput() && LButtonDown()) mState = IsHit() ? STATE_PUSH : STATE_NORMAL;
    return true;
}

// For heights 20, 20, 24, 20, 20 the tops are 0, 20, 40, 64 and 84. The cells are used without a
// null test, so they must have passed CheckCells, as InitCaption makes sure.
int32_t CDIBButtonCtrl::CaptionTop(int k) const
{
    AddExecLog("CDIBButtonCtrl::CaptionTop");
    int32_t top = 0;
    for (int i = 0; i < k; ++i) top += mParts->GetSprtInfo(mCells[i])->h;
    return top;
}

bool CDIBButtonCtrl::InitCaption()
{
    AddExecLog("CDIBButtonCtrl::InitCaption");
    // The old caption is given back first: a button rebuilds its caption whenever its screen
    // changes page.
    ReleaseCaption();
    if (!mParts) return false;
    // The caption's cells and pictures are placed by these cells: each must be in the sprite.
    if (!CheckCells(mCells, kStates, "CDIBButtonCtrl")) return false;

    // The sprite takes the widest cell and the sum of the heights: widths of 80 and 96 with five
    // heights of 20 make it 96 by 100.
    int32_t width = 0;
    int32_t height = 0;
    for (int32_t cell : mCells) {
        const SprtInfo* c = mParts->GetSprtInfo(cell);
        width = std::max<int32_t>(width, c->w);
        height += c->h;
    }
    std::unique_ptr<CDIBSprite> caption(new (std::nothrow) CDIBSprite());
    if (!caption) return false;
    // The cell table is as long as that of the parts sprite, although only the state cells are
    // filled, so that a number from mCells is a valid index in both.
    if (!caption->Create(width, height) || !caption->InitSprtInfo(mParts->GetSprtCount(), 6)) return false;
    for (int k = 0; k < kStates; ++k) {
        // Size and the other fields are kept from the parts cell; only the place changes. When two
        // states name the same cell, the later place replaces the earlier one and both states draw
        // from it.
        SprtInfo place = *mParts->GetSprtInfo(mCells[k]);
        place.x = 0;
        place.y = static_cast<int16_t>(CaptionTop(k));
        *caption->GetSprtInfo(mCells[k]) = place;
    }
    caption->MakeUniqueName();
    // Registered, the cache owns the sprite; refused, it is still ours.
    CSpriteCache* cache = Services().images;
    if (!cache->AddImage(caption.get())) return false;
    mCaption = CSpriteRef(cache, caption.release(), true);
    // Needs mCaption to be set already, since it copies into it. UpdateVertex follows because the
    // old quad still points at the cell's place in the parts sprite.
    ResCaption();
    UpdateVertex();
    return true;
}

void CDIBButtonCtrl::ResCaption()
{
    AddExecLog("CDIBButtonCtrl::ResCaption");
    if (!mCaption || !mParts) return;
    // Uses CaptionTop just as InitCaption does for the cell table; the two must stay in step, or
    // the quads would cut across neighbouring pictures.
    for (int k = 0; k < kStates; ++k) {
        DIBVERTEX quad;
        mParts->SetVertex(&quad, mCells[k], 0, CaptionTop(k), 0xFFFFFFFF);
        mParts->Copy(mCaption.Get(), &quad);
    }
    mUpdate = 1;
}

void CDIBButtonCtrl::SetCaption(const DIBFONT* font, int32_t state, int32_t x, int32_t y, uint32_t color,
                                const char* text, bool glyph)
{
    AddExecLog("CDIBButtonCtrl::SetCaption");
    if (!mCaption || !font || state < 0 || state >= kStates) return;
    const SprtInfo* cell = mCaption->GetSprtInfo(mCells[state]);
    if (!cell) return;
    mCaption->BeginDrawString(font->faceName, font->height, font->weight, font->italic != 0, font->underline != 0,
                              font->strikeOut != 0, font->escapement);
    if (glyph) {
        mCaption->DrawString(x + cell->x, y + cell->y, color, text, 0, 0);
    } else {
        mCaption->DrawString2(x + cell->x, y + cell->y, color, text);
    }
    mCaption->EndDrawString();
    mUpdate = 1;
}

void CDIBButtonCtrl::SetCaption(int32_t state, CDIBImage* image, const DIBVERTEX* quad)
{
    AddExecLog("CDIBButtonCtrl::SetCaption");
    if (!mCaption || !image || !quad || state < 0 || state >= kStates) return;
    const SprtInfo* cell = mCaption->GetSprtInfo(mCells[state]);
    if (!cell) return;
    // The caller's quad is const, so a copy is shifted. Only the target corners move to the
    // state's picture; the rest of the quad stays as the caller gave it.
    DIBVERTEX placed = *quad;
    for (DIBVERTEX::Corner& c : placed.pos) {
        c.x = static_cast<int16_t>(c.x + cell->x);
        c.y = static_cast<int16_t>(c.y + cell->y);
    }
    image->StretchBltBlend(mCaption.Get(), &placed, false);
    mUpdate = 1;
}
