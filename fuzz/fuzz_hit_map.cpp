// Hit maps: a DATA member read as an 8-bit bitmap of the picture's size, then looked up at points
// inside and outside the picture.
#include "base/FileJoin.h"
#include "base/Input.h"
#include "platform/Geometry.h"
#include "platform/Services.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"

namespace {

// A map of rows of regions 0..6, bottom row first or (negative height) top row first.
std::string HitMap(int32_t height, uint32_t coloursUsed)
{
    return fuzz::HitMapBitmap(height, coloursUsed, [](int, int y) { return static_cast<uint8_t>(y % 7); });
}

}  // namespace

std::vector<std::string> FuzzSeeds() { return {HitMap(CInput::kHitMapHeight, 256), HitMap(-CInput::kHitMapHeight, 0)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Install& install = fuzz::Install::Get();
    static CFileJoin* source = [&install] {
        auto* join = new CFileJoin();
        if (!join->Initialize(install.Engine().c_str(), fuzz::SourceName(DS_DATA), fuzz::SourceExt(DS_DATA)))
            __builtin_trap();
        return join;
    }();
    if (!install.Put("DATA", "HIT.DAT", fuzz::Bytes(data, size))) __builtin_trap();
    // A fresh input each time: a loaded map is kept by its name.
    CInput input;
    input.Initialize(platform::Get().window.get(), source);
    if (input.ReadHitMap("HIT")) {
        constexpr int kW = platform::kPictureWidth, kH = platform::kPictureHeight;
        const int points[][2] = {{0, 0}, {kW - 1, kH - 1}, {400, 300}, {-1, 0}, {0, kH}, {kW, 0}, {123, 456}};
        for (const auto& p : points) {
            const int region = input.GetHitMapNo("HIT", p[0], p[1]);
            const bool inside = platform::InPicture(p[0], p[1]);
            if (region < -1 || region > 255 || (!inside && region != -1)) __builtin_trap();
        }
    }
    input.Release();
    return 0;
}
