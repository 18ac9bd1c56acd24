/*
 * Supplies the default layout of the save/load screen and limits its counts. The constructor sets
 * names, colours, captions and timings, then places the controls by number: 0 alone, then the page
 * buttons, then the slots in two columns. ClampCounts is separate, for use after the counts have
 * been changed.
 */
#include "screens/SaveLoadScreenSetup.h"

#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"

namespace {

// "ＭＳ ゴシック" in Shift-JIS.
constexpr char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

SaveLoadScreenSetup::Caption MakeCaption(int32_t x, int32_t y, int32_t height, int32_t weight)
{
    AddExecLog("MakeCaption");
    // Zeroed first, so a field not set below is 0 and not indeterminate.
    SaveLoadScreenSetup::Caption c{};
    c.x = x;
    c.y = y;
    c.shadowX = 1;
    c.shadowY = 1;
    // Thirteen bytes and the terminator, so face needs room for 14.
    std::strcpy(c.face, kGothic);
    c.height = height;
    c.weight = weight;
    return c;
}

}  // namespace

SaveLoadScreenSetup::SaveLoadScreenSetup()
    : saveBackground{},
      loadBackground{},
      parts{},
      hitMap{},
      control{},
      cancelFadeMs(300),
      noFadeMs(300),
      savedFadeMs(300),
      loadOutMs(1000),
      loadInMs(1000),
      pages(5),
      slotsPerPage(14),
      textColor{0xFF000000u, 0xFFFF0000u, 0xFFFFFFFFu, 0x80000000u, 0x80FF0000u},
      thumbColor{0xFF808080u, 0xFFFF8080u, 0xFFFFFFFFu, 0x80808080u, 0x80800000u},
      shadowColor{0xFF000000u, 0xFF000000u, 0xFF000000u, 0x80000000u, 0x80000000u},
      number(MakeCaption(5, 12, 20, 20)),
      subTitle(MakeCaption(60, 12, 20, 20)),
      date(MakeCaption(0, 0, 14, 500)),
      thumbX(300),
      thumbY(2),
      thumbW(80),
      thumbH(60)
{
    // The initializer list has already run, so the three MakeCaption entries precede this one in
    // the log.
    AddExecLog("SaveLoadScreenSetup::SaveLoadScreenSetup");
    std::strcpy(saveBackground, "SL_B.PXF");
    std::strcpy(loadBackground, "SL_B.PXF");
    std::strcpy(parts, "SL_P");
    std::strcpy(hitMap, "SL_C.BMP");
    const int32_t pageX[kPageButtons] = {313, 348, 383, 416, 449};
    for (int i = 0; i < kControls; ++i) {
        Control& c = control[i];
        c.hitNo = i;
        if (i == 0) {
            c.x = 319;
            c.y = 5;
        } else if (i <= kPageButtons) {
            c.x = pageX[i - 1];
            c.y = 54;
        } else {
            // k restarts at 0 for the right column: control 17 gives k = 1 and lands at (414,
            // 145).
            const int k = (i - 6) % 10;
            c.x = i < 16 ? 18 : 414;
            c.y = 99 + 46 * k;
        }
        // Five cells a control from 10 on; every slot button shares one run.
        const int32_t first = i < 6 ? 10 + 5 * i : 40;
        // Control 0 gets 10..14 and control 5 gets 35..39, which is why the shared slot run begins
        // at 40.
        for (int s = 0; s < kStates; ++s) c.cells[s] = first + s;
        // Row 0 leads nowhere; the other rows are zero, as the table starts.
        for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) c.jump[0][d] = -1;
    }
}

// Corrects both counts in place: -3 becomes 0, and a value above its maximum becomes the maximum.
// Zero is allowed, so users of the counts must cope with no pages or no slots.
void SaveLoadScreenSetup::ClampCounts()
{
    AddExecLog("SaveLoadScreenSetup::ClampCounts");
    pages = std::clamp(pages, 0, kMaxPages);
    slotsPerPage = std::clamp(slotsPerPage, 0, kMaxSlotsPerPage);
}
