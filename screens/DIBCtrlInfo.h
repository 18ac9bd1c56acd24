#pragma once
// The record a control is made from. A screen fills one (from a copy of its type's template, or
// zeroed) and hands it to CBaseGame::MakeControl with the control type; the control copies what it
// needs, so the record may go once the call returns. The common part comes first; then one part
// per control type, of which only the part of the type the record is made for is read.
#include <cstdint>

struct DIBCTRLINFO {
    static constexpr int kJumpRowMax = 256;
    static constexpr int kJumpDirs = 5;  // up, down, left, right, Tab

    char parts[256];   // parts sprite in the image cache; every cell the control draws comes from it
    char hitMap[256];  // hit-map bitmap of the DATA source; empty: the control is hit through its quad
    int32_t id;        // unique within the owner
    int32_t hitNo;     // region number in the hit map (or of the quad)
    uint8_t show;
    uint8_t enable;
    int32_t x;
    int32_t y;
    uint32_t color;    // 0xAARRGGBB modulation of every blit
    uint8_t enterSE;   // a decide sound when decided
    uint8_t oncurSE;   // the cursor sound when taking the focus
    int32_t jumpRows;  // rows of jumpTbl in use
    // Per row, the control id the focus moves to for each direction; -1 none. Later rows are
    // fallbacks for targets that are hidden.
    int32_t jumpTbl[kJumpRowMax][kJumpDirs];
    uint8_t cancelSE;  // the decide sound is the cancel sound

    struct ButtonPart {
        int32_t cells[5];  // normal, focused, pressed, disabled, disabled and focused
        uint8_t blend;     // 1 alpha-blended, 0 copied
    };
    struct CheckPart {
        int32_t cells[10];  // the five states unchecked, then the five states checked
        uint8_t check;
    };
    struct ScrollPart {
        int32_t frames[10];  // bar cells of the five states, then thumb cells of the five states
        int32_t value;
        int32_t orientation;  // 0 horizontal, 1 vertical
        int32_t minimum;      // value at the start of the track (left or top)
        int32_t maximum;      // value at the end; may be the smaller one
        int32_t startMargin;  // pixels of the bar before the track
        int32_t endMargin;    // pixels of the bar after the track
    };
    struct ImagePart {
        int32_t cell;
    };
    ButtonPart button;
    CheckPart check;
    ScrollPart scroll;
    ImagePart image;
};

namespace dibctrl_detail {

// What every template shares: shown, enabled, white, both sounds on, one jump row leading nowhere.
constexpr DIBCTRLINFO CommonTemplate()
{
    DIBCTRLINFO r{};
    r.show = 1;
    r.enable = 1;
    r.color = 0xFFFFFFFF;
    r.enterSE = 1;
    r.oncurSE = 1;
    r.jumpRows = 1;
    for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) r.jumpTbl[0][d] = -1;
    return r;
}

constexpr DIBCTRLINFO ButtonTemplate()
{
    DIBCTRLINFO r = CommonTemplate();
    r.button.blend = 1;
    return r;
}

constexpr DIBCTRLINFO CheckTemplate() { return CommonTemplate(); }

constexpr DIBCTRLINFO ScrollTemplate()
{
    DIBCTRLINFO r = CommonTemplate();
    r.scroll.maximum = 100;
    return r;
}

}  // namespace dibctrl_detail

// The template records the screens copy; the image control has none.
inline constexpr DIBCTRLINFO gButtonCtrlInfo = dibctrl_detail::ButtonTemplate();
inline constexpr DIBCTRLINFO gCheckCtrlInfo = dibctrl_detail::CheckTemplate();
inline constexpr DIBCTRLINFO gScrollCtrlInfo = dibctrl_detail::ScrollTemplate();
