// The layer compositor's share of a frame, ms per frame:
//   BM_Compositor16Layers  16 dirty full-screen blended layers: one page redraw and the marks
//                          (compare with 16 x BM_BltBlend: the layers should cost no more than
//                          their blends)
//   BM_CompositorIdle      a frame in which nothing changed
//   BM_RasterAction        a blended 800 x 600 layer waving through its 50 x 50 grid
//   BM_Rain/N              N drops falling in front of and behind a small layer
//   BM_FireAction          a fire burning over a small layer
//   pelorus-bench --benchmark_filter='BM_(Compositor|RasterAction|Rain|FireAction)'
#include <benchmark/benchmark.h>

#include <string>

#include "base/FrameClock.h"
#include "base/GameRandom.h"
#include "bench/BenchFrames.h"
#include "bench/BenchServices.h"
#include "graphics/DIBSprite.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "scenario/DIBSnrVVram.h"

namespace {

using bench::FixedTick;

// The compositor over an image cache of pictures made in memory, and a back buffer that presents
// nowhere.
struct Rig {
    FixedTick clock;
    CSpriteCache images;
    CScreenSurface backBuffer;
    VVramServices services;

    Rig()
    {
        images.Initialize(nullptr);
        backBuffer.Initialize(nullptr);
        services.images = &images;
        services.clock = &clock;
        services.backBuffer = &backBuffer;
        GameSrand(1);
    }

    // A sprite of the cache, half transparent in varied colours unless a colour is given.
    std::string Picture(int w, int h, uint32_t colour = 0)
    {
        auto* s = new CDIBSprite;
        s->Create(w, h);
        if (colour == 0) {
            uint32_t seed = 12345;
            for (int i = 0; i < w * h; ++i) {
                seed = seed * 1664525u + 1013904223u;
                s->GetPixels()[i] = 0x80000000u | (seed >> 8);
            }
        } else {
            s->FillFull(colour);
        }
        s->MakeUniqueName();
        const std::string name = s->GetName();
        images.AddImage(s);
        return name;
    }
};

void MsPerFrame(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

void BM_Compositor16Layers(benchmark::State& state)
{
    Rig rig;
    CDIBSnrVVram vvram(rig.services);
    vvram.Initialize();
    const std::string picture = rig.Picture(800, 600);
    for (int i = 0; i < 16; ++i) vvram.GetLayer(i)->SetImage(picture.c_str());
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) vvram.GetLayer(i)->SetPos(0, 0, 0);
        rig.backBuffer.NextFrame(30);
        vvram.Move(false);
        benchmark::DoNotOptimize(vvram.GetImage()->GetPixels()[400]);
    }
    MsPerFrame(state);
    state.SetBytesProcessed(state.iterations() * 16 * bench::kFrameBytes);
}
BENCHMARK(BM_Compositor16Layers)->Unit(benchmark::kMillisecond);

void BM_CompositorIdle(benchmark::State& state)
{
    Rig rig;
    CDIBSnrVVram vvram(rig.services);
    vvram.Initialize();
    const std::string picture = rig.Picture(800, 600);
    for (int i = 0; i < 16; ++i) vvram.GetLayer(i)->SetImage(picture.c_str());
    vvram.Move(false);
    for (auto _ : state) {
        rig.backBuffer.NextFrame(30);
        vvram.Move(false);
    }
    MsPerFrame(state);
}
BENCHMARK(BM_CompositorIdle)->Unit(benchmark::kMillisecond);

// One action on one layer of a page: the action's step and its draw, as the compositor runs them.
void RunAction(benchmark::State& state, const ActionParam& param, int w, int h)
{
    Rig rig;
    CDIBSnrAction action(&rig.services);
    if (!action.Setup(param)) {
        state.SkipWithError("the action could not be set up");
        return;
    }
    action.Play();
    CDIBImage page;
    page.Create(800, 600);
    CImageRef image = CImageRef::Read(&rig.images, rig.Picture(w, h).c_str());
    const ActionDrawInfo info{&page, (800 - w) / 2, (600 - h) / 2, 0, image.Get(), w, h, 0xFFFFFFFFu, 1, 0, nullptr};
    for (int i = 0; i < 10; ++i) action.Move(false);
    for (auto _ : state) {
        action.Move(false);
        page.FillFull(0);
        action.Draw(info);
        benchmark::DoNotOptimize(page.GetPixels()[300 * 800 + 400]);
    }
    MsPerFrame(state);
}

void BM_RasterAction(benchmark::State& state)
{
    ActionParam p;
    p.SetType(ActionParam::kRaster);
    p.SetI32(ActionParam::kRasterPeriod, 500);
    p.SetI32(ActionParam::kRasterAmplitude, 12);
    p.SetI32(ActionParam::kRasterMode, 2);
    RunAction(state, p, 800, 600);
}
BENCHMARK(BM_RasterAction)->Unit(benchmark::kMillisecond);

void BM_Rain(benchmark::State& state)
{
    Rig rig;
    ActionParam p;
    p.SetType(ActionParam::kRain);
    p.SetI32(ActionParam::kRainFallTime, 1500);
    p.SetI32(ActionParam::kRainCount, static_cast<int32_t>(state.range(0)));
    p.SetI32(ActionParam::kRainSway, 10);
    p.SetI32(ActionParam::kRainWind, 20);
    const std::string drop = rig.Picture(3, 24, 0xC0E0F0FFu);
    p.SetRainSprite(drop.c_str());
    CDIBSnrAction action(&rig.services);
    if (!action.Setup(p)) {
        state.SkipWithError("the rain could not be set up");
        return;
    }
    action.Play();
    CDIBImage page;
    page.Create(800, 600);
    CImageRef image = CImageRef::Read(&rig.images, rig.Picture(200, 150).c_str());
    const ActionDrawInfo info{&page, 300, 225, 0, image.Get(), 200, 150, 0xFFFFFFFFu, 1, 0, nullptr};
    for (int i = 0; i < 60; ++i) action.Move(false);
    for (auto _ : state) {
        action.Move(false);
        page.FillFull(0);
        action.Draw(info);
        benchmark::DoNotOptimize(page.GetPixels()[300 * 800 + 400]);
    }
    MsPerFrame(state);
}
BENCHMARK(BM_Rain)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FireAction(benchmark::State& state)
{
    ActionParam p;
    p.SetType(ActionParam::kFire);
    p.SetI32(ActionParam::kFireSeedBase, 10000);
    p.SetI32(ActionParam::kFireSeedCentre, 400);
    p.SetI32(ActionParam::kFireSeedSpread, 800);
    p.SetI32(ActionParam::kFireFront, 1);
    RunAction(state, p, 800, 150);
}
BENCHMARK(BM_FireAction)->Unit(benchmark::kMillisecond);

}  // namespace
