// Scenario files, plain and scrambled, as the interpreter reads them from the scenario source:
// after a successful read every command and parameter is walked through the public accessors
// (every expression evaluated, every text expanded), every label and load point is jumped to, and
// the save record is written and read back at each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "scenario/SnrBuffer.h"
#include "support/FuzzSupport.h"
#include "support/ScenarioSeeds.h"

namespace {

// Variables of every kind of value: negative, large, empty and double-byte texts.
class Variables : public CSnrVariables {
public:
    Variables()
    {
        for (int32_t i = 0; i < kStrCount; ++i) {
            mStr[i] = i % 3 == 0 ? ""
                                 : (i % 3 == 1 ? "\x82\xa0&&" + std::to_string(i) : std::string(kStrSize - 1, 'x'));
        }
    }
    int32_t GetIntVar(int32_t index) const override
    {
        return index >= 0 && index < kIntCount ? static_cast<int32_t>(static_cast<uint32_t>(index) * 2654435761u) : 0;
    }
    bool SetIntVar(int32_t, int32_t) override { return false; }
    std::string_view GetStrVar(int32_t index) const override
    {
        return index >= 0 && index < kStrCount ? std::string_view(mStr[index]) : std::string_view();
    }

private:
    std::string mStr[kStrCount];
};

CFileJoin* Source()
{
    static CFileJoin* source = [] {
        auto* join = new CFileJoin();
        if (!join->Initialize(fuzz::Install::Get().Engine().c_str(), "PXS", ".PXS")) __builtin_trap();
        return join;
    }();
    return source;
}

// Walks at most `commands` commands from the cursor, reading every parameter.
void Walk(CSnrBuffer& file, int commands)
{
    for (int n = 0; n < commands && !file.IsFinish(); ++n) {
        file.GetCmdID();
        const SnrParam* end = file.GetParam() + file.GetParamSize();
        const int count = file.GetNumParam();
        file.GetBadParam();
        const SnrParam* p = file.GetParam();
        for (int i = 0; i < count; ++i) {
            if (file.IsStringParam(p)) {
                const char* text = file.GetStringParam(p);
                if (std::strlen(text) >= CSnrBuffer::kTextSize) __builtin_trap();
            } else {
                file.GetValueParam(p);
            }
            const SnrParam* next = file.NextParam(p);
            if (next < p || next > end) __builtin_trap();  // never outside the command
            p = next;
        }
        const uint32_t before = file.GetPos();
        file.NextCommand();
        if (!file.IsFinish() && file.GetPos() <= before) __builtin_trap();  // the walk moves on
    }
}

// The save record at the cursor reads back to the same cursor.
void SaveAndLoad(CSnrBuffer& file)
{
    std::vector<uint8_t> record(kSnrSaveBlockFixedSize + 4 * kSnrCallStackSize);
    uint8_t* end = file.Save(record.data(), record.size());
    if (end == nullptr) return;
    const uint32_t pos = file.GetPos();
    const size_t length = static_cast<size_t>(end - record.data());
    if (file.Load(record.data(), length) != record.data() + length || file.GetPos() != pos) __builtin_trap();
}

}  // namespace

std::vector<std::string> FuzzSeeds() { return fuzz::ScenarioSeedFiles(true); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Variables variables;
    if (!fuzz::Install::Get().Put("PXS", "FUZZ.PXS", fuzz::Bytes(data, size))) __builtin_trap();
    CSnrBuffer file(Source());
    file.Initialize();
    if (!file.Read("FUZZ")) return 0;
    file.SetVariables(&variables);
    Walk(file, 4096);

    const uint32_t labels = std::min<uint32_t>(file.GetLabelCount(), 256);
    for (uint32_t n = 0; n <= labels; ++n) {
        if (!file.JumpToLabel(static_cast<int32_t>(n))) continue;
        SaveAndLoad(file);
        Walk(file, 8);
    }
    for (int table = 0; table < kSnrTableCount; ++table) {
        const uint32_t points = std::min<uint32_t>(file.GetLoadPointCount(table), 64);
        for (uint32_t i = 0; i < points; ++i) {
            if (!file.JumpToLoadPoint(table, static_cast<int32_t>(i))) continue;
            SaveAndLoad(file);
            Walk(file, 8);
        }
    }
    file.JumpToLabel(-1);
    file.JumpToLoadPoint(-1, 0);
    file.JumpToLoadPoint(256, 0);
    file.SeekBegin(0xFFFFFFFFu);
    return 0;
}
