// Setup files: the confirmation screen's setup read as start-up reads it (its every signature),
// the screen then made from it, moved and drawn; and every record of the file looked up under its
// own group and key with every signature form.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBConfScreen.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"

namespace {

// Signatures of the lookups, each with destinations of its letters.
void LookUpEveryForm(CSnrBuffer& file, int32_t group, int32_t key)
{
    uint8_t b[6] = {};
    int32_t n[6] = {};
    static char s[3][kSetupTextSize];
    const auto at = [&file] { file.SeekBegin(0); };
    at();
    file.GetSetupParam(group, key, "B", &b[0]);
    at();
    file.GetSetupParam(group, key, "n", &n[0]);
    at();
    file.GetSetupParam(group, key, "S", s[0]);
    at();
    file.GetSetupParam(group, key, "NN", &n[0], &n[1]);
    at();
    file.GetSetupParam(group, key, "NNNNN", &n[0], &n[1], &n[2], &n[3], &n[4]);
    at();
    file.GetSetupParam(group, key, "NNNNNN", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
    at();
    file.GetSetupParam(group, key, "SNbs", s[0], &n[0], &b[0], s[1]);
    at();
    file.GetSetupParam(group, key, "SSS", s[0], s[1], s[2]);
    at();
    file.GetSetupParam(group, key, "X", &n[0]);
    for (const char* text : s)
        if (std::strlen(text) >= kSetupTextSize) __builtin_trap();
}

}  // namespace

std::vector<std::string> FuzzSeeds() { return fuzz::ScenarioSeedFiles(false); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    if (!fuzz::Install::Get().Put("PXS", "CONF.PXS", fuzz::Bytes(data, size))) __builtin_trap();
    CFileJoin* scenarios = services.sources.GetFileJoin(DS_PXS);

    ConfScreenSetup setup;
    CDIBConfScreen::SetupStatic(setup, scenarios);
    for (const char* text : {setup.parts, setup.hitMap, setup.message[0], setup.message[4]})
        if (strnlen(text, kSetupTextSize) >= kSetupTextSize) __builtin_trap();

    CSnrBuffer file(scenarios);
    if (file.Read(kSetupFileConf)) {
        for (int records = 0; records < 64 && !file.IsFinish(); ++records) {
            const SnrParam* p = file.GetParam();
            const int32_t group = file.GetValueParam(p);
            const int32_t key = file.GetValueParam(file.NextParam(p));
            const uint32_t pos = file.GetPos();
            LookUpEveryForm(file, group, key);
            file.SeekBegin(pos);
            file.NextCommand();
        }
    }

    // The screen of that setup, over nothing, for a few frames.
    services.setups.conf = setup;
    auto screen = std::make_unique<CDIBConfScreen>(services.services, nullptr);
    ConfScreenParam param;
    if (screen->Initialize(&param)) {
        for (int frame = 0; frame < 3; ++frame) {
            services.Poll();
            screen->Move();
            screen->UpdateForcus();
            screen->Update();
        }
    }
    screen->Release();
    services.setups.conf = ConfScreenSetup();
    return 0;
}
