// The camera's save record. A record that loads is saved back byte for byte, and the camera it
// makes moves and projects.
#include <cstring>
#include <vector>

#include "graphics/DIBCamera.h"
#include "graphics/DIBVertex.h"
#include "support/FuzzSupport.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (int n = 0; n < 3; ++n) {
        CDIBCamera camera;
        camera.Initialize();
        camera.SetDrawState(true, n == 1, 1.0f + n, 0.5f);
        for (int k = 0; k <= n * 2; ++k) camera.AddMove(100.0f * k, 50.0f * n, -200.0f * k, 100.0f + 25.0f * k);
        if (n > 0) camera.StartMove(1000u * n);
        camera.Move(300, false);
        std::string record(CDIBCamera::kSaveSize, '\0');
        camera.Save(reinterpret_cast<uint8_t*>(record.data()), record.size());
        seeds.push_back(record);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The record in a buffer of exactly its length, so that a read past it is caught.
    std::vector<uint8_t> record(data, data + size);
    CDIBCamera camera;
    camera.Initialize();
    const uint8_t* end = camera.Load(record.data(), record.size());
    if (end == nullptr) return 0;
    if (end != record.data() + CDIBCamera::kSaveSize) __builtin_trap();
    std::vector<uint8_t> saved(CDIBCamera::kSaveSize);
    if (camera.Save(saved.data(), saved.size()) != saved.data() + saved.size()) __builtin_trap();
    if (std::memcmp(saved.data(), record.data(), saved.size()) != 0) __builtin_trap();

    DIBVERTEX quads[2] = {};
    for (int i = 0; i < 4; ++i) {
        quads[0].pos[i] = {static_cast<int16_t>(i & 1 ? 799 : 0), static_cast<int16_t>(i & 2 ? 599 : 0), 0};
        quads[1].pos[i] = {static_cast<int16_t>(-32768 + i), 32767, static_cast<int16_t>(-1000 + i * 700)};
    }
    for (int frame = 0; frame < 4; ++frame) {
        camera.Move(30, frame == 3);
        camera.Transform(quads, 2);
    }
    return 0;
}
