// Hit maps: a DATA member read as an 800x600 8-bit bitmap, then looked up at points inside and
// outside the picture.
#include "base/FileJoin.h"
#include "base/Input.h"
#include "platform/Services.h"
#include "support/FuzzSupport.h"

namespace {

void PutLE(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An 800x600 bitmap, bottom row first or (negative height) top row first.
std::string HitMap(int32_t height, uint32_t coloursUsed)
{
    std::string b(CInput::kHitMapPixelOffset + 800 * 600, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLE(b, 10, CInput::kHitMapPixelOffset, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, 800, 4);
    PutLE(b, 22, static_cast<uint32_t>(height), 4);
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 8, 2);
    PutLE(b, 46, coloursUsed, 4);
    for (size_t i = CInput::kHitMapPixelOffset; i < b.size(); ++i) b[i] = static_cast<char>(i / 800 % 7);
    return b;
}

}  // namespace

std::vector<std::string> FuzzSeeds() { return {HitMap(600, 256), HitMap(-600, 0)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Install& install = fuzz::Install::Get();
    static CFileJoin* source = [&install] {
        auto* join = new CFileJoin();
        if (!join->Initialize(install.Engine().c_str(), "DATA", ".DAT")) __builtin_trap();
        return join;
    }();
    if (!install.Put("DATA", "HIT.DAT", fuzz::Bytes(data, size))) __builtin_trap();
    // A fresh input each time: a loaded map is kept by its name.
    CInput input;
    input.Initialize(platform::Get().window.get(), source);
    if (input.ReadHitMap("HIT")) {
        const int points[][2] = {{0, 0}, {799, 599}, {400, 300}, {-1, 0}, {0, 600}, {800, 0}, {123, 456}};
        for (const auto& p : points) {
            const int region = input.GetHitMapNo("HIT", p[0], p[1]);
            const bool inside = p[0] >= 0 && p[0] < 800 && p[1] >= 0 && p[1] < 600;
            if (region < -1 || region > 255 || (!inside && region != -1)) __builtin_trap();
        }
    }
    input.Release();
    return 0;
}
