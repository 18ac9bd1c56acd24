#pragma once
// A WAV file as Python's wave module reads it (an independent reader): the format from its header
// and the samples as 16-bit integers, interleaved.
#include <cstdint>
#include <string>
#include <vector>

namespace wav_file {

struct Sound {
    int channels = 0;
    int sampleWidth = 0;  // bytes
    int rate = 0;
    uint64_t frames = 0;
    std::vector<int16_t> samples;
};

// Fails the test (and returns what it has) when python3 cannot read the file.
Sound Read(const std::string& nativePath);

}  // namespace wav_file
