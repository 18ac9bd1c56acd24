// The scenario screen's save work block, as a slot file's load hands it over: the compositor's
// record, the reader's record (which names a scenario file of the source) and the screen's tail.
// A block the check accepts has a tail that reads back to the same bytes and a load point inside
// the scenario's table.
#include <cstring>
#include <vector>

#include "base/LittleEndian.h"
#include "interpreter/DIBSnrScreen.h"
#include "scenario/DIBSnrVVram.h"
#include "scenario/SnrBuffer.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "tools/SnrAssembler.h"

namespace {

// The scenario the blocks name: two load points and a layer command between them.
void PutScenario()
{
    static const bool put = [] {
        SnrAssembly assembly;
        std::string error;
        if (!AssembleScenario("@a:\nMOV 1, 1\n@b:\nLYPOS 0, 10, 20, 0\nEND\n", assembly, error)) __builtin_trap();
        if (!fuzz::Install::Get().Put("PXS", "S.PXS", assembly.image)) __builtin_trap();
        return true;
    }();
    (void)put;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    PutScenario();
    fuzz::Services& services = fuzz::Services::Get();
    std::vector<std::string> seeds;
    VVramServices parts;
    parts.images = &services.images;
    parts.clock = &services.clock;
    parts.errors = &services.errors;
    parts.input = &services.input;
    parts.backBuffer = &services.backBuffer;
    CDIBSnrVVram vvram(parts);
    if (!vvram.Initialize()) __builtin_trap();
    CSnrBuffer buffer(services.sources.GetFileJoin(DS_PXS));
    buffer.Initialize();
    if (!buffer.Read("S")) __builtin_trap();
    for (int32_t loadPoint : {0, 1}) {
        std::vector<uint8_t> block(CSaveData::kSaveWorkSize);
        CLittleEndianWriter out(block.data(), block.size());
        if (!vvram.Save(out)) __builtin_trap();
        uint8_t* end = buffer.Save(block.data() + out.Position(), block.size() - out.Position());
        if (!end) __builtin_trap();
        const MesWndSetup& setup = services.setups.mesWnd;
        SnrScreenSaveTail tail;
        tail.loadPoint = loadPoint;
        tail.timerTarget = 0xFFFFFFFF;
        tail.kinsoku = 1;
        tail.left = setup.area[0];
        tail.top = setup.area[1];
        tail.right = setup.area[2];
        tail.bottom = setup.area[3];
        tail.lineSpace = setup.lineSpace;
        tail.pitch = setup.pitch;
        tail.size = setup.fontSize;
        tail.colour = 0xFFFFFFFF;
        tail.shadowColour = 0xFF010101;
        CDIBSnrScreen::WriteTail(tail, end);
        const size_t size = static_cast<size_t>(end - block.data()) + SnrScreenSaveTail::kSize;
        // Each seed is a block the game would resume from.
        if (!CDIBSnrScreen::CheckWork(services.services, block.data(), size)) __builtin_trap();
        seeds.emplace_back(reinterpret_cast<const char*>(block.data()), size);
        buffer.NextCommand();
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PutScenario();
    fuzz::Services& services = fuzz::Services::Get();
    // The block in a buffer of exactly its length, so that a read past it is caught.
    std::vector<uint8_t> work(data, data + size);
    if (!CDIBSnrScreen::CheckWork(services.services, work.data(), work.size())) return 0;
    if (work.size() < SnrScreenSaveTail::kSize) __builtin_trap();
    const uint8_t* tailBytes = work.data() + work.size() - SnrScreenSaveTail::kSize;
    SnrScreenSaveTail tail;
    CDIBSnrScreen::ReadTail(tailBytes, tail);
    if (!CDIBSnrScreen::CheckTail(tail, services.setups.mesWnd)) __builtin_trap();
    uint8_t again[SnrScreenSaveTail::kSize];
    CDIBSnrScreen::WriteTail(tail, again);
    if (std::memcmp(again, tailBytes, sizeof again) != 0) __builtin_trap();
    return 0;
}
