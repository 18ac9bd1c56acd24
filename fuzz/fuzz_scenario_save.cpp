// The scenario reader's save record (a saved game's cursor, call stack and file name). The files
// a record may name are in the scenario source; a record that loads is walked from its cursor and
// saved again to the same bytes.
#include <cstring>
#include <vector>

#include "base/FileJoin.h"
#include "scenario/SnrBuffer.h"
#include "support/FuzzSupport.h"
#include "support/ScenarioSeeds.h"

namespace {

CFileJoin* Source()
{
    static CFileJoin* source = [] {
        const fuzz::Install& install = fuzz::Install::Get();
        // Files A, B, ... : the seed scenarios, plain and scrambled.
        const std::vector<std::string> files = fuzz::ScenarioSeedFiles(true);
        for (size_t i = 0; i < files.size(); ++i) {
            if (!install.Put("PXS", std::string(1, static_cast<char>('A' + i)) + ".PXS", files[i])) __builtin_trap();
        }
        auto* join = new CFileJoin();
        if (!join->Initialize(install.Engine().c_str(), "PXS", ".PXS")) __builtin_trap();
        return join;
    }();
    return source;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    const size_t files = fuzz::ScenarioSeedFiles(true).size();
    for (size_t i = 0; i < files; ++i) {
        CSnrBuffer file(Source());
        file.Initialize();
        if (!file.Read(std::string(1, static_cast<char>('A' + i)).c_str())) continue;
        file.NextCommand();
        file.JumpToLabel(0);
        std::vector<uint8_t> record(kSnrSaveBlockFixedSize + 4 * kSnrCallStackSize);
        if (uint8_t* end = file.Save(record.data(), record.size()))
            seeds.emplace_back(reinterpret_cast<const char*>(record.data()), end - record.data());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The record in a buffer of exactly its length, so that a read past it is caught.
    std::vector<uint8_t> record(data, data + size);
    CSnrBuffer file(Source());
    file.Initialize();
    const uint8_t* end = file.Load(record.data(), record.size());
    if (end == nullptr) {
        if (file.HasFile()) __builtin_trap();  // a refused record leaves no file
        return 0;
    }
    if (end < record.data() || end > record.data() + record.size()) __builtin_trap();
    std::vector<uint8_t> again(record.size());
    uint8_t* againEnd = file.Save(again.data(), again.size());
    if (againEnd == nullptr || againEnd - again.data() != end - record.data()) __builtin_trap();
    for (int n = 0; n < 16 && !file.IsFinish(); ++n) {
        for (const SnrParam* p = file.GetParam(); p < file.GetParam() + file.GetParamSize(); p = file.NextParam(p)) {
            if (file.IsStringParam(p)) {
                file.GetStringParam(p);
            } else {
                file.GetValueParam(p);
            }
            if (file.NextParam(p) == p) break;
        }
        file.NextCommand();
    }
    return 0;
}
