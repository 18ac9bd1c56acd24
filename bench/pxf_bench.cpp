// Decoding an 800 x 600 PXF picture from memory, RLX and PNG, into a surface that is already made
// (what CDIBSprite::Read spends after Create). Both report the decoded bytes per iteration:
//   pelorus-bench --benchmark_filter='BM_PxfDecode'
// The picture is the kind the game shows: flat areas (repeat runs), gradients (delta runs), detail
// (literal runs), opaque with an antialiased edge. The RLX stream is written run by run below; the
// PNG payload is the same picture as libpng writes it through the platform's PNG writer.
#include <stdlib.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/PxfReader.h"
#include "platform/FileSystem.h"
#include "platform/PngWriter.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int64_t kPictureBytes = int64_t{kW} * kH * 4;

void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The container around a payload, with one cell of the whole picture.
std::string Container(uint16_t encoding, const std::string& payload)
{
    std::string s = "PXF ";
    Put16(s, 92);
    Put16(s, 1);
    Put32(s, 0);
    Put16(s, kW);
    Put16(s, kH);
    Put32(s, static_cast<uint32_t>(kPictureBytes));
    Put32(s, static_cast<uint32_t>(payload.size() + 4));
    Put16(s, encoding);
    s.append(66, '\0');
    Put32(s, static_cast<uint32_t>(payload.size()));
    s += payload;
    Put32(s, 0);
    Put32(s, 12);
    Put16(s, 1);
    Put16(s, 4);
    for (uint32_t v : {0u, 0u, static_cast<uint32_t>(kW), static_cast<uint32_t>(kH)}) Put16(s, v);
    Put32(s, 0);
    return s;
}

// Each row: 256 flat pixels, 288 of a gradient, 240 of detail, 16 of an edge fading out. Alpha:
// one repeat run for the opaque part, literal bytes for the edge.
std::string RlxPayload()
{
    std::string alpha, colour;
    uint32_t seed = 2463534242u;
    for (int y = 0; y < kH; ++y) {
        Put16(alpha, 0x8000 | (784 - 1));
        alpha += static_cast<char>(0xFF);
        Put16(alpha, 16);
        for (int i = 0; i < 16; ++i) alpha += static_cast<char>(255 - i * 16);

        for (int i = 0; i < 4; ++i) {  // 4 x 64 flat
            colour += static_cast<char>(0x40 | 63);
            colour += "\x30\x60\x90";
        }
        for (int done = 0; done < 288; done += 48) {  // gradient: short and long delta words
            colour += static_cast<char>(0x80 | 48);
            for (int i = 0; i < 48; ++i) Put16(colour, (i & 1) ? 0x8421 : 0x4A31);
        }
        for (int done = 0; done < 256; done += 64) {  // detail and edge: literal triples
            const int n = 256 - done < 63 ? 256 - done : 63;
            colour += static_cast<char>(n);
            for (int i = 0; i < n; ++i) {
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                colour.append(reinterpret_cast<const char*>(&seed), 3);
            }
            if (n == 63) {
                colour += static_cast<char>(1);
                colour += "\x10\x20\x30";
            }
        }
    }
    std::string p;
    Put32(p, static_cast<uint32_t>(alpha.size()));
    p += alpha;
    Put32(p, static_cast<uint32_t>(colour.size()));
    p += colour;
    return p;
}

// The picture RlxPayload describes, decoded once, as the PNG writer writes it.
std::string PngPayload(const std::string& rlxFile)
{
    CPxfReader reader(rlxFile.data(), rlxFile.size());
    std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH);
    if (!reader.ReadHeader() || !reader.Decode(pixels.data())) return {};
    char dir[] = "/tmp/pelorus-pxf-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return {};
    const std::string path = std::string(dir) + "/picture.png";
    std::optional<std::string> png;
    if (platform::WritePng(path, pixels.data(), kW, kH)) png = platform::ReadWholeFile(path);
    unlink(path.c_str());
    rmdir(dir);
    return png ? *png : std::string();
}

void Decode(benchmark::State& state, const std::string& file)
{
    CPxfReader reader(file.data(), file.size());
    std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH);
    if (file.empty() || !reader.ReadHeader()) {
        state.SkipWithError("no PXF picture");
        return;
    }
    for (auto _ : state) {
        if (!reader.Decode(pixels.data())) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
    state.counters["payload_bytes"] = static_cast<double>(reader.GetPayloadSize());
}

const std::string& RlxFile()
{
    static const std::string file = Container(CPxfReader::kEncodingRLX, RlxPayload());
    return file;
}

void BM_PxfDecodeRlx(benchmark::State& state) { Decode(state, RlxFile()); }
BENCHMARK(BM_PxfDecodeRlx);

void BM_PxfDecodePng(benchmark::State& state)
{
    static const std::string file = [] {
        const std::string png = PngPayload(RlxFile());
        return png.empty() ? std::string() : Container(CPxfReader::kEncodingPNG, png);
    }();
    Decode(state, file);
}
BENCHMARK(BM_PxfDecodePng);

}  // namespace
