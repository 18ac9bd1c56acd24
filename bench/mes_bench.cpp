// The message window's costs. BM_MesLayout: the layout of a 512-byte page of mixed Japanese and
// ASCII text with kinsoku and bracket indentation on, at the window's default area and font size
// (items: messages, bytes: text bytes). BM_MesWndTypingFrame: one typing frame as the scenario
// screen draws it: a full 800 x 600 page picture into the back buffer (where the compositor's
// page goes), then the window's Move (about 1.5 characters typed at text speed 128, with the real
// IPA Gothic) and Draw (items: frames, bytes: the back buffer's pixels). The goal for a whole
// scenario frame, commands, compositor and window, is under 5 ms on one core:
//   pelorus-bench --benchmark_filter='BM_Mes'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrorReport.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "bench/BenchServices.h"
#include "graphics/DIBSprite.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "screens/DIBMesWnd.h"
#include "screens/GameOptions.h"
#include "screens/MesTextBuffer.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"

namespace {

using FixedClock = bench::FixedTick;
using bench::NoOptions;

// 「吾輩は猫である。名前はまだ無い。」 and ASCII, repeated to 512 bytes and cut at a character.
std::string MixedPage()
{
    const std::string piece =
        "\x81\x75\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f\x82\xcd\x82\xdc"
        "\x82\xbe\x96\xb3\x82\xa2\x81\x42\x81\x76 The cat, (no name yet)... ";
    std::string page;
    while (page.size() + piece.size() <= 511) page += piece;
    for (size_t i = 0; page.size() < 511; ++i) page += static_cast<char>('a' + i % 26);
    return page;
}

void BM_MesLayout(benchmark::State& state)
{
    const std::string page = MixedPage();
    MesOutItem items[3] = {};
    items[0].code = MESCODE_NEWPAGE;
    items[1].isText = 1;
    std::memcpy(items[1].text, page.data(), page.size());
    items[2].code = MESCODE_CLICKWAIT;
    std::vector<MesCharInfo> records(CDIBMesWnd::kRecordCount);
    CMesTextBuffer layout;
    layout.kinsoku = 1;
    layout.down = 1;
    layout.left = 8;
    layout.top = 8;
    layout.right = 645;
    layout.bottom = 116;
    layout.lineSpace = 4;
    layout.pitch = 1;
    layout.size = 24;
    layout.colour = 0xFFFFFFFFu;
    for (auto _ : state) {
        layout.Convert(items, 3, records.data(), CDIBMesWnd::kRecordCount);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_MesLayout);

class QuietErrors : public IErrorReport {
public:
    void ShowError(const char*) override {}
};

// A sheet made in memory under the name the window asks the image cache for.
class NamedSheet : public CDIBSprite {
public:
    explicit NamedSheet(const char* name) { SetName(name); }
};

void BM_MesWndTypingFrame(benchmark::State& state)
{
    QuietErrors errors;
    FixedClock clock;
    NoOptions options;
    CSpriteCache images;
    images.Initialize(nullptr);
    CInput input;  // never polled: every key stays up
    CScreenSurface back;
    CSaveData game;
    ScreenSetups setups;
    if (!back.Initialize(nullptr) || !game.Initialize()) {
        state.SkipWithError("no back buffer or game state");
        return;
    }
    game.ConfigData.textSpeed = 128;
    setups.mesWnd.nameSheet[0] = '\0';
    setups.mesWnd.hitMap[0] = '\0';

    // The window sheet: a 785 x 131 background and 67 cells of 20 x 10.
    auto* sheet = new NamedSheet(setups.mesWnd.sheet);
    if (!sheet->Create(800, 170) || !sheet->InitSprtInfo(68, 4)) {
        delete sheet;
        state.SkipWithError("no sheet");
        return;
    }
    for (int y = 0; y < 170; ++y) {
        for (int x = 0; x < 800; ++x) {
            sheet->GetPixels()[y * 800 + x] = 0xC0000000u | static_cast<uint32_t>(x * 3 & 0xFF) << 16 |
                                              static_cast<uint32_t>(y * 5 & 0xFF) << 8 | 0x40u;
        }
    }
    *sheet->GetSprtInfo(0) = SprtInfo{0, 0, 785, 131, 0, 0};
    for (int k = 1; k < 68; ++k) {
        *sheet->GetSprtInfo(k) = SprtInfo{
            static_cast<int16_t>((k - 1) % 39 * 20), static_cast<int16_t>(140 + (k - 1) / 39 * 12), 20, 10, 0, 0};
    }
    if (!images.AddImage(sheet)) {
        delete sheet;
        state.SkipWithError("sheet not cached");
        return;
    }
    images.Free(sheet);  // the cache keeps it; the window takes its own references

    CDIBImage page;
    page.Create(800, 600);
    page.FillFull(0xFF336699u);

    ScreenServices services;
    services.errors = &errors;
    services.clock = &clock;
    services.images = &images;
    services.input = &input;
    services.backBuffer = &back;
    services.options = &options;
    services.game = &game;
    services.setups = &setups;
    CDIBMesWnd wnd(services, nullptr);
    if (!wnd.Initialize()) {
        state.SkipWithError("window not made");
        return;
    }
    wnd.SetInputEnabled(true);
    wnd.Open(false);
    wnd.MoveOpenClose();

    // Three full lines of text, typed again whenever they are done.
    std::string text;
    for (int i = 0; i < 75; ++i) text += "\x82\xa0";
    const auto start = [&] {
        wnd.AddOutFunc(MESCODE_NEWPAGE);
        wnd.AddOutString(text.c_str());
        wnd.OutStart(-1);
    };
    start();
    CDIBImage* target = back.GetImage();
    for (auto _ : state) {
        if (!wnd.IsBusy()) start();
        back.NextFrame(30);
        page.Copy(target, 0, 0, 0, 0, 800, 600);
        wnd.Move();
        wnd.Draw(target);
        benchmark::DoNotOptimize(target->GetPixels()[500 * 800 + 100]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t{800} * 600 * 4);
}
BENCHMARK(BM_MesWndTypingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
