// Ogg Vorbis files decoded from memory: opened, read to the end in chunks of changing size,
// rewound and read twice more. What must hold: a read never reports more bytes than asked, whole
// samples only; the two passes after a rewind give the same bytes.
#include <cstring>
#include <vector>

#include "media/OggStream.h"
#include "support/FuzzSupport.h"
#include "support/OggSeeds.h"

std::vector<std::string> FuzzSeeds() { return fuzz::OggSeeds(); }

namespace {

// The stream's PCM up to the end, damage or a bound; the last result in *last.
std::vector<uint8_t> Decode(COggStream& stream, size_t seed, long* last)
{
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> chunk(8192);
    for (int i = 0; i < 4096 && pcm.size() < (8u << 20); ++i) {
        const size_t want = 1 + (seed * 7919 + static_cast<size_t>(i) * 104729) % chunk.size();
        const long got = stream.Read(chunk.data(), want);
        *last = got;
        if (got <= 0) return pcm;
        if (static_cast<size_t>(got) > want || static_cast<size_t>(got) % 2 != 0) __builtin_trap();
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got);
    }
    *last = 1;
    return pcm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file in a buffer of exactly its length, so that a read past it is caught.
    const std::vector<uint8_t> file(data, data + size);
    COggStream stream;
    if (!stream.Open(file.data(), file.size())) {
        if (stream.IsOpen()) __builtin_trap();
        return 0;
    }
    if (stream.Format().channels < 1) __builtin_trap();
    long last = 0;
    Decode(stream, size, &last);
    // Two passes from the start give the same bytes when both reach the end. The pass straight
    // after the open is not compared: on a damaged file vorbisfile may find less there than from
    // a seek to the start (junk between the header pages and the first sound page).
    std::vector<uint8_t> passes[2];
    long ends[2] = {};
    for (int i = 0; i < 2; ++i) {
        if (!stream.Rewind()) return 0;
        passes[i] = Decode(stream, size + i, &ends[i]);
    }
    if (ends[0] == 0 && ends[1] == 0 && passes[0] != passes[1]) __builtin_trap();
    stream.Clear();
    if (stream.IsOpen() || stream.Read(nullptr, 0) >= 0) __builtin_trap();
    return 0;
}
