/*
 * Builds a layer compositor in mid-use so that its save record can serve as a seed. LayerServices
 * writes the pictures and then wires the shared Services instance into the compositor's service
 * table. BuildScene sets up actions and layers, runs LayerFrame between the steps so that a
 * transition and a camera move are under way, and leaves the compositor in that state. SavedRecord
 * then serialises it.
 */
#include "support/LayerSeeds.h"

#include "base/LittleEndian.h"
#include "graphics/Overlap.h"
#include "support/FuzzServices.h"
#include "support/Pictures.h"

namespace fuzz {

const VVramServices& LayerServices()
{
    // Built once and never freed, so the returned reference stays valid for the whole process. The
    // table holds pointers into Services::Get(), not copies. PutPictures runs first, so the files
    // exist before a caller can load an image by name.
    static VVramServices* services = [] {
        PutPictures();
        Services& s = Services::Get();
        auto* v = new VVramServices();
        v->images = &s.images;
        v->clock = &s.clock;
        v->errors = &s.errors;
        v->input = &s.input;
        v->backBuffer = &s.backBuffer;
        return v;
    }();
    return *services;
}

ActionParam ActionSetup(int32_t type)
{
    ActionParam p;
    p.SetType(type);
    switch (type) {
    case ActionParam::kRot2D:
        p.SetI32(ActionParam::kRotPeriod, 1000);
        p.SetI32(ActionParam::kRotLoops, 2);
        break;
    case ActionParam::kScroll:
        p.SetI32(ActionParam::kScrollDuration, 500);
        p.SetI32(ActionParam::kScrollCount, 3);
        // Three points are filled, indices 0 to 2, matching the kScrollCount of 3 set above. The
        // last has negative values, so signed coordinates reach the record too.
        p.SetScrollPoint(0, 0, 0, 0);
        p.SetScrollPoint(1, 300, 200, 10);
        p.SetScrollPoint(2, -40, 20, -5);
        break;
    case ActionParam::kRaster:
        p.SetI32(ActionParam::kRasterPeriod, 400);
        p.SetI32(ActionParam::kRasterAmplitude, 6);
        p.SetI32(ActionParam::kRasterFadeIn, 90);
        p.SetI32(ActionParam::kRasterMode, 2);
        break;
    case ActionParam::kRain:
        p.SetI32(ActionParam::kRainFallTime, 600);
        p.SetI32(ActionParam::kRainCount, 12);
        p.SetI32(ActionParam::kRainSway, 6);
        p.SetI32(ActionParam::kRainWind, -1);
        p.SetRainSprite("PARTS");
        break;
    case ActionParam::kFire:
        p.SetI32(ActionParam::kFireSeedBase, 10000);
        p.SetI32(ActionParam::kFireSeedCentre, 400);
        p.SetI32(ActionParam::kFireSeedSpread, 800);
        p.SetI32(ActionParam::kFireFront, 1);
        break;
    // A type outside the five kinds keeps its number, with no other parameter set.
    default:
        break;
    }
    return p;
}

void LayerFrame(CDIBSnrVVram& vvram)
{
    Services& s = Services::Get();
    s.Poll();
    vvram.Move(false);
    vvram.Draw(s.backBuffer.GetImage());
}

void BuildScene(CDIBSnrVVram& vvram)
{
    // No fire: its set-up burns for a while, and the actions' own target has it.
    for (int32_t n = 1; n <= 4; ++n) {
        // The loop number serves as both action slot and kind, so slot n holds kind n.
        vvram.GetAction(n)->Setup(ActionSetup(n));
        vvram.GetAction(n)->Play();
    }
    const char* images[] = {"PARTS", "CONF_P", "PARTS", "CONF01_B", "PARTS", "CONF_P"};
    for (int i = 0; i < 6; ++i) {
        CDIBSnrLayer* l = vvram.GetBackLayer(i);
        l->SetImage(images[i]);
        // The third argument runs from -3 to 2, so both signs and zero occur.
        l->SetPos(20 * i, 15 * i, i - 3);
        l->SetAction(i);
        // Values differ by layer, so mixed-up records would show: layer 5 gets 255, 205, 255, 205.
        l->SetColor(255, 255 - 10 * i, 255, 200 + i);
    }
    vvram.GetBackLayer(0)->SetBlend(false);
    vvram.GetBackLayer(2)->SetBaseSize(60, 30);
    vvram.GetBackLayer(3)->SetAnti(true);
    vvram.GetBackLayer(5)->SetCameraState(true, true, 0.5f, 1.5f);
    // One frame runs before InitEffect, which takes the compositor's own two images.
    LayerFrame(vvram);
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = 60;
    vvram.GetOverlap()->InitEffect(vvram.GetImage(), vvram.GetBackImage(), fade);
    for (int i = 0; i < 4; ++i) LayerFrame(vvram);
    vvram.GetBackLayer(15)->SetImage("PARTS");
    vvram.GetBackLayer(15)->SetPos(-40, 500, 100);
    CDIBCamera* camera = vvram.GetCamera();
    camera->ResetMove();
    camera->AddMove(400, 300, 0, 0);
    camera->AddMove(450, 280, 0, 20);
    camera->StartMove(1000);
    // Seven frames follow InitEffect in all, three of them after StartMove.
    for (int i = 0; i < 3; ++i) LayerFrame(vvram);
}

std::string SavedRecord(const CDIBSnrVVram& vvram)
{
    std::string record(vvram.SaveSize(), '\0');
    CLittleEndianWriter out(reinterpret_cast<uint8_t*>(record.data()), record.size());
    // A failed Save gives an empty string, not a partly filled buffer.
    if (!vvram.Save(out)) return {};
    return record;
}

}  // namespace fuzz
