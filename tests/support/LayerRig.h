#pragma once
// What the tests of the layers, the layer actions and the layer compositor share: a test install
// with the real image cache, input, back buffer and headless window (FakeScreenServices), the
// compositor's services over them, pictures written into the PXF source, a movie image that counts
// its steps, and one frame as the main window runs it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/MovieImage.h"
#include "scenario/VVramServices.h"
#include "support/FakeScreenServices.h"

namespace layer_rig {

// A movie image that only counts: Move works once until ResetMove, the rate and pause are kept.
class FakeMovie : public CMovieImage {
public:
    void Move(int32_t ms) override;
    void ResetMove() override { movedThisFrame = false; }
    bool SetRate(float r) override;
    float GetRate() const override { return rate; }
    void SetPause(bool p) override;
    bool IsPause() const override { return pauseCount > 0; }
    void Play(int32_t loops) override { calls.push_back("Play " + std::to_string(loops)); }

    int steps = 0;       // Moves that did their work
    int32_t played = 0;  // ms advanced
    bool movedThisFrame = false;
    float rate = 0.0f;
    int pauseCount = 0;
    std::vector<std::string> calls;  // "SetRate", "SetPause 1" ... in order
};

// Every movie the rig's factory made, in order; cleared with each rig.
std::vector<FakeMovie*>& Movies();

class LayerRig {
public:
    LayerRig();
    ~LayerRig();

    // Writes PXF/<name>.PXF: a width x height picture whose pixel (x, y) is pixel(x, y).
    void WritePicture(const std::string& name, int width, int height,
                      const std::function<uint32_t(int x, int y)>& pixel) const;
    // A picture of one colour.
    void WriteSolid(const std::string& name, int width, int height, uint32_t colour) const;

    // Input's dead time passes, so keys count.
    void WakeInput();
    // One frame at the rig's tick: poll, new marks, move (with skip), the region, draw, present.
    // move is the compositor's Move; draw its Draw into the back buffer.
    void Frame(const std::function<void()>& move, const std::function<void(CDIBImage*)>& draw);

    fake_services::FakeScreenServices fake;
    VVramServices services;
    bool noneEffect = false;
};

// The folder a test writes its pictures into (made on demand): the tests' output folder, then
// name.
std::string OutputFolder(const std::string& name);
// Writes an 800 x 600 picture as PNG into folder; false when it cannot.
bool WriteFrame(const std::string& folder, const std::string& file, const CDIBImage& image);

}  // namespace layer_rig
