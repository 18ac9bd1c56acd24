// A layer action's save record (217 bytes and the tail of its kind) read alone and loaded into an action just
// initialised. What must hold: a record the load accepts is one the reader accepts, and both read the bytes the action
// saves; a refused record changes nothing; a loaded action saves a record that loads and saves back to itself, and
// moves a few frames.
#include <memory>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "scenario/DIBSnrAction.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/LayerSeeds.h"

namespace {

std::unique_ptr<CDIBSnrAction> Fresh()
{
    auto action = std::make_unique<CDIBSnrAction>(&fuzz::LayerServices());
    if (!action->Initialize()) __builtin_trap();
    return action;
}

std::string Saved(const CDIBSnrAction& action)
{
    std::string record(action.SaveSize(), '\0');
    CLittleEndianWriter out(reinterpret_cast<uint8_t*>(record.data()), record.size());
    if (!action.Save(out) || out.Position() != record.size()) __builtin_trap();
    return record;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = {Saved(*Fresh())};
    for (int32_t type = ActionParam::kRot2D; type <= ActionParam::kFire; ++type) {
        std::unique_ptr<CDIBSnrAction> action = Fresh();
        if (!action->Setup(fuzz::ActionSetup(type))) __builtin_trap();
        action->Play();
        for (int i = 0; i < 3; ++i) action->Move(false);
        seeds.push_back(Saved(*action));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> record(data, data + size);
    CLittleEndianReader alone(record.data(), record.size());
    CDIBSnrAction::Record read;
    const bool readable = CDIBSnrAction::ReadRecord(alone, &read);

    // A fire's load reads nothing of its record past the set-up block the reader has checked,
    // and burns a fixed while before its first frame: seconds with the fuzzer's hooks. Fire records
    // stop at the reader.
    if (readable && read.type == ActionParam::kFire) return 0;

    std::unique_ptr<CDIBSnrAction> action = Fresh();
    const std::string fresh = Saved(*action);
    CLittleEndianReader in(record.data(), record.size());
    const bool loaded = action->Load(in);
    if (!loaded) {
        if (Saved(*action) != fresh) __builtin_trap();
        return 0;
    }
    const std::string saved = Saved(*action);
    if (!readable || in.Position() != alone.Position() || in.Position() != saved.size()) __builtin_trap();
    std::unique_ptr<CDIBSnrAction> again = Fresh();
    CLittleEndianReader back(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    if (!again->Load(back) || Saved(*again) != saved) __builtin_trap();
    for (int frame = 0; frame < 3; ++frame) {
        fuzz::Services::Get().Poll();
        action->Move(frame == 2);
    }
    return 0;
}
