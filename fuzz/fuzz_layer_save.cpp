// The layer compositor's save record: the front page, the screen action, the 256 actions, the 32
// layers and the two cameras, read into a compositor just initialised. What must hold: a record
// that loads is saved again as a record that loads and saves back to itself; a refused record
// changes nothing; and a loaded compositor moves and draws a few frames.
#include <memory>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "scenario/ActionParam.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrVVram.h"
#include "support/FuzzSupport.h"
#include "support/LayerSeeds.h"

namespace {

std::unique_ptr<CDIBSnrVVram> Fresh()
{
    auto vvram = std::make_unique<CDIBSnrVVram>(fuzz::LayerServices());
    if (!vvram->Initialize()) __builtin_trap();
    return vvram;
}

// Whether an action record of the compositor's record sets up a fire. Its load burns a fixed while
// before the first frame (seconds with the fuzzer's hooks) and reads no more of its record than the
// action target does; such records are left to that target. The action records follow the front
// page and the screen action.
bool HasFire(const std::vector<uint8_t>& record)
{
    CLittleEndianReader in(record.data(), record.size());
    in.Skip(8);
    for (int n = 0; n < CDIBSnrVVram::kActions; ++n) {
        CDIBSnrAction::Record action;
        if (!CDIBSnrAction::ReadRecord(in, &action)) return false;
        if (action.type == ActionParam::kFire) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    seeds.push_back(fuzz::SavedRecord(*Fresh()));
    std::unique_ptr<CDIBSnrVVram> scene = Fresh();
    fuzz::BuildScene(*scene);
    seeds.push_back(fuzz::SavedRecord(*scene));
    scene->SetScreenAction(2);
    fuzz::LayerFrame(*scene);
    seeds.push_back(fuzz::SavedRecord(*scene));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One compositor for the inputs it refuses (it stays as just initialised), a new one after a load.
    static std::unique_ptr<CDIBSnrVVram> vvram = Fresh();
    static const std::string fresh = fuzz::SavedRecord(*vvram);
    const std::vector<uint8_t> record(data, data + size);
    if (HasFire(record)) return 0;
    CLittleEndianReader in(record.data(), record.size());
    if (!vvram->Load(in)) {
        if (fuzz::SavedRecord(*vvram) != fresh) __builtin_trap();
        return 0;
    }
    const std::string saved = fuzz::SavedRecord(*vvram);
    if (saved.empty()) __builtin_trap();
    std::unique_ptr<CDIBSnrVVram> again = Fresh();
    CLittleEndianReader back(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    if (!again->Load(back) || back.Position() != saved.size()) __builtin_trap();
    if (fuzz::SavedRecord(*again) != saved) __builtin_trap();
    for (int frame = 0; frame < 2; ++frame) fuzz::LayerFrame(*vvram);
    vvram = Fresh();
    return 0;
}
