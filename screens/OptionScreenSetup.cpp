#include "screens/OptionScreenSetup.h"

#include <cstring>

#include "base/ExecLog.h"

OptionScreenSetup::OptionScreenSetup()
    : background{}, parts{}, hitMap{}, effectTest{}, voiceTest{}, control{}, slider{}, cancelFadeMs(500)
{
    AddExecLog("OptionScreenSetup::OptionScreenSetup");
    std::strcpy(background, "OPTION_B");
    std::strcpy(parts, "OPTION_P");
    std::strcpy(hitMap, "OPTION_C.BMP");
    std::strcpy(effectTest, "TEST.OGG");
    std::strcpy(voiceTest, "TEST.OGG");
    const int32_t positions[kControls][2] = {
        {54, 182},  {205, 182}, {54, 305},  {205, 305}, {54, 431},  {54, 528},  {535, 145},
        {609, 145}, {468, 187}, {535, 268}, {609, 268}, {683, 268}, {468, 308}, {535, 391},
        {609, 391}, {683, 391}, {468, 431}, {457, 512}, {637, 512},
    };
    // The first cell of each control's run: five cells for a button, ten for a slider. The
    // sliders share one run, the on, off and test buttons of the three sounds one run each.
    const int32_t firstCell[kControls] = {1, 6, 11, 16, 46, 46, 31, 36, 46, 31, 36, 41, 46, 31, 36, 41, 46, 21, 26};
    for (int i = 0; i < kControls; ++i) {
        Control& c = control[i];
        c.hitNo = i;
        c.x = positions[i][0];
        c.y = positions[i][1];
        const int count = SliderIndex(i) >= 0 ? 10 : 5;
        for (int k = 0; k < count; ++k) c.cells[k] = firstCell[i] + k;
        // Row 0 leads nowhere; the other rows are zero, as the table starts.
        for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) c.jump[0][d] = -1;
    }
    for (Slider& s : slider) s = Slider{0, 4, 3};
}

int OptionScreenSetup::SliderIndex(int32_t id)
{
    AddExecLog("OptionScreenSetup::SliderIndex");
    for (int i = 0; i < kSliders; ++i) {
        if (kSliderIds[i] == id) return i;
    }
    return -1;
}
