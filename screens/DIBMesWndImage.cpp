// The message window's pictures: the text images its characters are drawn into, the window image
// composed from the background and the text, and the quads it is drawn through.
#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "platform/Fonts.h"
#include "platform/Region.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBMesWnd.h"
#include "screens/MesWndSetup.h"

namespace {

// A rectangle, right and bottom exclusive, cut to another.
struct Box {
    int64_t x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    Box Cut(const Box& o) const
    {
        return Box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

}  // namespace

void CDIBMesWnd::GlyphBox(CDIBImage* image, int32_t& x, int32_t& y, int32_t& w, int32_t& h)
{
    platform::Region* region = image->GetRGN();
    platform::Rect r = region ? region->Bounds() : platform::Rect{};
    // Cells are added cut to the image, but the box is cut again so that nothing outside it is
    // ever read or blended.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, image->GetWidth());
    r.bottom = std::min(r.bottom, image->GetHeight());
    x = r.left;
    y = r.top;
    w = std::max(0, r.right - r.left);
    h = std::max(0, r.bottom - r.top);
}

void CDIBMesWnd::UpdateTextImage(CDIBImage* image, const MesCharInfo* records, int32_t count, bool clear)
{
    AddExecLog("CDIBMesWnd::UpdateTextImage");
    if (!image) return;
    if (clear) {
        int32_t bx, by, bw, bh;
        GlyphBox(image, bx, by, bw, bh);
        image->FillBox(0, bx, by, bw, bh);
        image->ClearRGN();
    }
    for (int32_t i = 0; records && i < count; ++i) {
        if (records[i].type == MESREC_GLYPH) DrawGlyph(image, records[i]);
    }
}

void CDIBMesWnd::DrawGlyph(CDIBImage* image, const MesCharInfo& r)
{
    AddExecLog("CDIBMesWnd::DrawGlyph");
    const SprtInfo* bg = mSheet ? mSheet->GetSprtInfo(0) : nullptr;
    // A size no font has draws nothing (and must not make a cell of that size).
    if (!bg || r.size < 0 || r.size > platform::kMaxFontHeight) return;
    const CMesTextBuffer& text = *mpTextBuffer;
    const int64_t side = int64_t{r.size} + 2;
    const int64_t tx = int64_t{r.x} - text.left;
    const int64_t ty = int64_t{r.y} - text.top;

    // The cell in text-image coordinates, cut to the image and to the window background behind
    // it (the background is the window's cell 0 of the sheet, placed at the window image's origin,
    // the text image's origin lying at the area's top-left).
    const Box cellBox{tx, ty, tx + side, ty + side};
    const Box imageBox{0, 0, image->GetWidth(), image->GetHeight()};
    const Box bgBox{-int64_t{text.left}, -int64_t{text.top}, int64_t{bg->w} - text.left, int64_t{bg->h} - text.top};
    const Box sheetBox{-int64_t{text.left} - bg->x, -int64_t{text.top} - bg->y,
                       int64_t{mSheet->GetWidth()} - text.left - bg->x,
                       int64_t{mSheet->GetHeight()} - text.top - bg->y};
    const Box cut = cellBox.Cut(imageBox).Cut(bgBox).Cut(sheetBox);
    if (cut.Empty()) return;

    // The character is drawn into a cell of its own over the background, so that nothing of it
    // (a shadow, an overhanging glyph) lands outside its cell.
    const auto s = static_cast<int32_t>(side);
    CDIBImage* cell = mpGlyphCell.get();
    if (cell->GetWidth() < s || cell->GetHeight() < s) {
        cell->EndDrawString();
        cell->Release();
        if (!cell->Create(std::max(s, 32), std::max(s, 32))) return;
    }
    const int32_t srcX = bg->x + text.left + static_cast<int32_t>(tx);
    const int32_t srcY = bg->y + text.top + static_cast<int32_t>(ty);
    cell->FillBox(0, 0, 0, s, s);
    mSheet->Copy(cell, 0, 0, srcX, srcY, s, s);

    if (r.code[0] == kMesPictureLead) {
        const int32_t glyph = int32_t{r.code[1]} - 1;
        // Without the picture-glyph sheet, or for a cell it lacks, nothing is drawn.
        if (mFontSheet && mFontSheet->GetSprtInfo(glyph)) {
            DIBVERTEX quad;
            mFontSheet->SetStretchVertex(&quad, glyph, 1, 1, r.size, r.size, r.colour);
            mFontSheet->StretchBltBlend(cell, &quad, false);
        }
    } else {
        const char ch[3] = {static_cast<char>(r.code[0]), static_cast<char>(r.code[1]), 0};
        const int32_t weight = r.bold ? 700 : 400;
        cell->BeginDrawString(CMesTextBuffer::GetFaceName(r.face), r.size, weight, false, false, false, 0);
        if (r.shadow) {
            cell->DrawStringS(0, 0, 2, 2, r.colour, r.shadowColour, ch, 0, 0);
        } else {
            cell->DrawString(0, 0, r.colour, ch, 0, 0);
        }
    }

    // Only the text stays: what differs from the background is opaque, the rest transparent.
    const int32_t cx0 = static_cast<int32_t>(cut.x0 - tx), cy0 = static_cast<int32_t>(cut.y0 - ty);
    const int32_t cw = static_cast<int32_t>(cut.x1 - cut.x0), ch = static_cast<int32_t>(cut.y1 - cut.y0);
    const uint32_t* sheet = mSheet->GetPixels();
    uint32_t* px = cell->GetPixels();
    for (int32_t j = cy0; j < cy0 + ch; ++j) {
        const uint32_t* b = sheet + static_cast<size_t>(srcY + j) * static_cast<size_t>(mSheet->GetWidth()) +
                            static_cast<size_t>(srcX + cx0);
        uint32_t* p = px + static_cast<size_t>(j) * static_cast<size_t>(cell->GetWidth()) + static_cast<size_t>(cx0);
        for (int32_t i = 0; i < cw; ++i) {
            p[i] = (p[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu) ? (p[i] | 0xFF000000u) : 0u;
        }
    }
    cell->Copy(image, static_cast<int32_t>(cut.x0), static_cast<int32_t>(cut.y0), cx0, cy0, cw, ch);
    platform::Rect added{static_cast<int32_t>(cut.x0), static_cast<int32_t>(cut.y0), static_cast<int32_t>(cut.x1),
                         static_cast<int32_t>(cut.y1)};
    image->AddRGN(&added);
}

void CDIBMesWnd::UpdateWndImage(bool full)
{
    AddExecLog("CDIBMesWnd::UpdateWndImage");
    const SprtInfo* bg = mSheet ? mSheet->GetSprtInfo(0) : nullptr;
    if (!bg || !mpWindowImage) return;
    const CMesTextBuffer& text = *mpTextBuffer;
    CDIBImage* image = mTextImage[mTextIndex].get();
    int32_t bx, by, bw, bh;
    GlyphBox(image, bx, by, bw, bh);
    // A backlog page is shown still; only the live page scrolls.
    const int32_t offset = mInBackLog ? 0 : std::clamp(mScrollOffset, 0, bh);
    const int32_t dx = text.left + bx;
    const int32_t dy = text.top + by;
    const int32_t h = bh - offset;
    if (full) {
        mSheet->Copy(mpWindowImage.get(), 0, 0, bg->x, bg->y, bg->w, bg->h);
    } else {
        // The background again under the text, never reaching past the window's own cell.
        const int32_t x0 = std::max(dx, 0), y0 = std::max(dy, 0);
        const int32_t x1 = std::min(dx + bw, int32_t{bg->w}), y1 = std::min(dy + h, int32_t{bg->h});
        if (x1 > x0 && y1 > y0) mSheet->Copy(mpWindowImage.get(), x0, y0, bg->x + x0, bg->y + y0, x1 - x0, y1 - y0);
    }
    if (bw > 0 && h > 0) image->BltBlend(mpWindowImage.get(), dx, dy, bx, by + offset, bw, h, 0xFFFFFFFFu);
}

void CDIBMesWnd::UpdateWndImageVB()
{
    AddExecLog("CDIBMesWnd::UpdateWndImageVB");
    const SprtInfo* bg = mSheet ? mSheet->GetSprtInfo(0) : nullptr;
    if (!bg || !mpWindowImage) return;
    const uint32_t colour = static_cast<uint32_t>(mSlideAlpha) << 24 | 0xFFFFFFu;
    mpWindowImage->SetVertex(&mWndQuad, mWindowX, mWindowY + mSlideOffset, 0, 0, bg->w, bg->h, colour);
}

void CDIBMesWnd::UpdataNameVB()
{
    AddExecLog("CDIBMesWnd::UpdataNameVB");
    if (mShownName < 0 || !mNameSheet) {
        mNameQuad = DIBVERTEX{};
        return;
    }
    const MesWndSetup& setup = Setup();
    const uint32_t rgb = mInBackLog ? 0xBFBFBFu : 0xFFFFFFu;
    mNameSheet->SetVertex(&mNameQuad, mShownName, setup.nameX, setup.nameY + mSlideOffset,
                          static_cast<uint32_t>(mSlideAlpha) << 24 | rgb);
}

void CDIBMesWnd::Draw(CDIBImage* target)
{
    AddExecLog("CDIBMesWnd::Draw");
    if (!mShown || !mReady || !target || !mpWindowImage) return;
    mpWindowImage->StretchBltBlend(target, &mWndQuad, false);
    if (mShownName >= 0 && mNameSheet) mNameSheet->StretchBltBlend(target, &mNameQuad, false);
    if (mWaitIconOn) mSheet->StretchBltBlend(target, &mWaitQuad, false);
    for (const auto& ctrl : mControls) ctrl->Draw(target, true);
}

void CDIBMesWnd::Blt(CDIBImage* target)
{
    AddExecLog("CDIBMesWnd::Blt");
    Draw(target);
}
