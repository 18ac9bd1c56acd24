/*
 * Gives layer tests real drawing services, generated pictures and movies that only count. The
 * constructor points the compositor's services at the fakes and installs a movie factory whose
 * products are also listed in Movies(). Frame then surrounds the caller's move and draw with the
 * clock, input and back buffer steps in a fixed order.
 */
#include "support/LayerRig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/DIBSprite.h"
#include "platform/PngWriter.h"
#include "platform/headless/scripted_input.h"
#include "support/GameInstall.h"
#include "tools/PxfEncode.h"

namespace layer_rig {

void FakeMovie::Move(int32_t ms)
{
    // Further calls in the same frame change nothing until ResetMove, so steps counts frames and
    // not calls.
    if (movedThisFrame) return;
    movedThisFrame = true;
    ++steps;
    played += ms;
}

bool FakeMovie::SetRate(float r)
{
    calls.push_back("SetRate");
    // Written as a negation so that NaN is refused along with zero and negative rates; the call is
    // recorded either way.
    if (!(r > 0.0f)) return false;
    rate = r;
    return true;
}

void FakeMovie::SetPause(bool p)
{
    calls.push_back(p ? "SetPause 1" : "SetPause 0");
    if (p) {
        // Pauses nest: after two pauses and one resume the count is 1 and the movie is still
        // paused. A resume at 0 is ignored.
        ++pauseCount;
    } else if (pauseCount > 0) {
        --pauseCount;
    }
}

std::vector<FakeMovie*>& Movies()
{
    // The pointers do not own the movies, so an entry is usable only as long as its image lives.
    static std::vector<FakeMovie*> movies;
    return movies;
}

LayerRig::LayerRig()
{
    Movies().clear();
    fake.images.SetMovieImageFactory([](const char* name) -> std::unique_ptr<CDIBImage> {
        auto movie = std::make_unique<FakeMovie>();
        // A movie that cannot be created is never listed.
        if (!movie->Create(64, 48)) return nullptr;
        movie->FillFull(0xFF204060u);
        (void)name;
        Movies().push_back(movie.get());
        return movie;
    });
    services.images = &fake.images;
    services.clock = &fake.clock;
    services.errors = &fake.errors;
    services.input = &fake.input;
    services.backBuffer = &fake.backBuffer;
    // Reads the flag at each call, so a test can change noneEffect midway.
    services.noneEffect = [this] { return noneEffect; };
}

LayerRig::~LayerRig() { Movies().clear(); }

void LayerRig::WritePicture(const std::string& name, int width, int height,
                            const std::function<uint32_t(int x, int y)>& pixel) const
{
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are stored one after another: with width 4, pixel (1, 2) lands at index 9.
        for (int x = 0; x < width; ++x) px[static_cast<size_t>(y) * width + x] = pixel(x, y);
    }
    std::string out, error;
    // One cell covers the whole picture; its size is held in 16 bits, so neither side may exceed
    // 32767.
    ASSERT_TRUE(PxfEncode(px.data(), width, height, 0,
                          {SprtInfo{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0}}, 4, out,
                          error))
        << error;
    fake.install.WriteFile("PXF/" + name + ".PXF", out);
}

void LayerRig::WriteSolid(const std::string& name, int width, int height, uint32_t colour) const
{
    WritePicture(name, width, height, [colour](int, int) { return colour; });
}

void LayerRig::WakeInput()
{
    GameInstall::Clock().Advance(600);
    fake.input.Poll();
}

void LayerRig::Frame(const std::function<void()>& move, const std::function<void(CDIBImage*)>& draw)
{
    // Time moves on before the poll, by the tick the back buffer also gets, 30 unless the test
    // changes it.
    GameInstall::Clock().Advance(static_cast<uint32_t>(fake.clock.tick));
    fake.input.Poll();
    fake.backBuffer.NextFrame(fake.clock.tick);
    move();
    fake.backBuffer.BuildRgnData();
    draw(fake.backBuffer.GetImage());
    fake.backBuffer.Present();
}

std::string OutputFolder(const std::string& name)
{
    std::string folder = std::string(PELORUS_TEST_OUTPUT_DIR) + "/" + name;
    std::error_code ec;
    // An error is not reported here; it shows when WriteFrame returns false.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

bool WriteFrame(const std::string& folder, const std::string& file, const CDIBImage& image)
{
    return platform::WritePng(folder + "/" + file, image.GetPixels(), image.GetWidth(), image.GetHeight());
}

}  // namespace layer_rig
