// The controls' save records (button, check box, slider, image). The first byte of the input picks
// the class, the bytes after it are the record. The control reads it from a buffer of exactly the
// record's size (Load takes no length yet), then is moved, drawn, hit-tested and saved again.
#include <cstring>
#include <memory>
#include <vector>

#include "screens/ControlFactory.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBButtonCtrl.h"
#include "screens/DIBCheckCtrl.h"
#include "screens/DIBImageCtrl.h"
#include "screens/DIBScrollCtrl.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"

namespace {

struct ControlClass {
    int32_t type;
    size_t saveBytes;
};
// The order is part of the input format: a record's first byte selects an entry by its index, so
// moving entries changes which class a stored input reaches.
constexpr ControlClass kClasses[] = {
    {DIBCTRL_BUTTON, CDIBButtonCtrl::kSaveBytes},
    {DIBCTRL_CHECK, CDIBCheckCtrl::kSaveBytes},
    {DIBCTRL_SCROLL, CDIBScrollCtrl::kSaveBytes},
    {DIBCTRL_IMAGE, CDIBImageCtrl::kSaveBytes},
};

// The screen the controls belong to, made once.
CDIBBaseScreen& Owner()
{
    // Built on the first call and never deleted, so the controls of every run can hold a pointer
    // to it.
    static CDIBBaseScreen* owner = [] {
        fuzz::PutPictures();
        auto* screen = new CDIBBaseScreen(fuzz::Services::Get().services, nullptr);
        if (!screen->Initialize()) __builtin_trap();
        return screen;
    }();
    return *owner;
}

// A control of each class as a screen makes it, with jump rows, a hit map and a focus.
std::string Seed(size_t index, int variant)
{
    const ControlClass& c = kClasses[index];
    // The image class has no preset here and starts from a zeroed block; the other three start
    // from their class's own preset.
    DIBCTRLINFO info = c.type == DIBCTRL_BUTTON   ? gButtonCtrlInfo
                       : c.type == DIBCTRL_CHECK  ? gCheckCtrlInfo
                       : c.type == DIBCTRL_SCROLL ? gScrollCtrlInfo
                                                  : DIBCTRLINFO{};
    std::strcpy(info.parts, "PARTS");
    if (variant == 1) std::strcpy(info.hitMap, "HITS");
    info.id = 3 + variant;
    info.hitNo = 5;
    info.show = 1;
    info.enable = variant != 2;
    info.color = 0xFFFFFFFFu;
    info.x = 40 + 100 * variant;
    info.y = 30 * variant;
    info.jumpRows = 2;
    // Only the second of the two jump rows is filled; the first keeps what the preset holds.
    for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) info.jumpTbl[1][d] = d;
    for (int i = 0; i < 5; ++i) info.button.cells[i] = i;
    for (int i = 0; i < 10; ++i) info.check.cells[i] = i;
    info.check.check = variant == 1;
    for (int i = 0; i < 10; ++i) info.scroll.frames[i] = i;
    info.scroll.value = 30 * variant;
    info.scroll.orientation = variant % 2;
    // Variant 2 pairs a value of 60 with a maximum of -50, so the seeds include a slider whose
    // value lies outside its range.
    info.scroll.maximum = variant == 2 ? -50 : 100;
    info.scroll.startMargin = 2;
    info.scroll.endMargin = 3;
    info.image.cell = variant;
    std::unique_ptr<CDIBBaseCtrl> control = CControlFactory::Create(&Owner(), c.type, &info);
    // An empty string marks a control that could not be made; FuzzSeeds leaves it out.
    if (!control) return {};
    if (variant == 1) control->OnGetForcus();
    // One byte more than the record: the class index goes in front and Save writes from the second
    // byte on.
    std::string record(1 + c.saveBytes, '\0');
    record[0] = static_cast<char>(index);
    control->Save(reinterpret_cast<uint8_t*>(record.data() + 1));
    return record;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (size_t i = 0; i < std::size(kClasses); ++i)
        for (int variant = 0; variant < 3; ++variant)
            if (std::string s = Seed(i, variant); !s.empty()) seeds.push_back(s);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The remainder maps any first byte to a class: with four entries, 6 picks index 2, the
    // slider.
    const ControlClass& c = kClasses[data[0] % std::size(kClasses)];
    // Shorter input is dropped before Load can see it. Bytes beyond the record are ignored, as
    // only saveBytes of them are copied.
    if (size - 1 < c.saveBytes) return 0;
    std::vector<uint8_t> record(data + 1, data + 1 + c.saveBytes);

    CDIBBaseScreen& owner = Owner();
    fuzz::Services& services = fuzz::Services::Get();
    // Made without a set-up block, unlike the seeds, so what the record describes has to come from
    // Load.
    std::unique_ptr<CDIBBaseCtrl> control = CControlFactory::Create(&owner, c.type, nullptr);
    if (!control) __builtin_trap();
    const uint8_t* end = control->Load(record.data());
    // A refused record is a valid outcome and ends the run; an accepted one must have been read to
    // exactly its last byte.
    if (end == nullptr) return 0;
    if (end != record.data() + record.size()) __builtin_trap();

    CDIBImage target;
    target.Create(CDIBBaseScreen::kWidth, CDIBBaseScreen::kHeight);
    target.CreateRGN();
    for (int frame = 0; frame < 3; ++frame) {
        services.Poll();
        control->Move();
        control->UpdateVertex();
        control->UpdateRGN(&target);
        // Only the first of the three frames passes true, so both values of the flag are drawn
        // with the same loaded state.
        control->Draw(&target, frame == 0);
        control->Blt(&target);
        platform::Rect box;
        control->GetDrawRect(&box);
        control->IsHit();
    }
    control->GetJumpToCtrlID(DIBJUMP_TAB);
    std::vector<uint8_t> again(c.saveBytes);
    // Only the length written is checked. The bytes are not compared with the input, as the
    // control has been moved since it was loaded.
    if (control->Save(again.data()) != again.data() + again.size()) __builtin_trap();
    // The screen is shared by all runs, so an input lock left on by this control would otherwise
    // carry over into the next input.
    owner.SetLockInput(false);
    return 0;
}
