// The camera's share of a frame: projecting the quads of 16 layers through a panned, zoomed camera.
//   pelorus-bench --benchmark_filter='BM_CameraTransform'
#include <benchmark/benchmark.h>

#include "graphics/DIBCamera.h"
#include "graphics/DIBVertex.h"

namespace {

void BM_CameraTransform(benchmark::State& state)
{
    CDIBCamera camera;
    camera.Initialize();
    // A path that pans and zooms, stopped half way so that the view is neither identity nor flat.
    camera.AddMove(400, 300, 0, 0);
    camera.AddMove(500, 250, 200, 2000);
    camera.StartMove(1000);
    for (int i = 0; i < 16; ++i) camera.Move(30, false);
    camera.SetDrawState(true, false, 1.0f, 1.0f);
    DIBVERTEX layers[16];
    for (int i = 0; i < 16; ++i) {
        DIBVERTEX& v = layers[i];
        const int16_t x = static_cast<int16_t>(i * 40), y = static_cast<int16_t>(i * 30);
        v.pos[0] = {x, y, static_cast<int16_t>(i * 50)};
        v.pos[1] = {static_cast<int16_t>(x + 320), y, static_cast<int16_t>(i * 50)};
        v.pos[2] = {static_cast<int16_t>(x + 320), static_cast<int16_t>(y + 240), static_cast<int16_t>(i * 50)};
        v.pos[3] = {x, static_cast<int16_t>(y + 240), static_cast<int16_t>(i * 50)};
        v.color = 0xFFFFFFFFu;
    }
    for (auto _ : state) {
        DIBVERTEX quads[16];
        for (int i = 0; i < 16; ++i) quads[i] = layers[i];
        camera.Transform(quads, 16);
        benchmark::DoNotOptimize(quads);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_CameraTransform);

}  // namespace
