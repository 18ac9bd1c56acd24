#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "support/Process.h"

namespace wav_file {
namespace {

// The header's facts on the first line, then the sample bytes as they are in the file.
const char* kReadWav = R"(
import sys, wave
w = wave.open(sys.argv[1], 'rb')
sys.stdout.write('%d %d %d %d\n' % (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()))
sys.stdout.flush()
sys.stdout.buffer.write(w.readframes(w.getnframes()))
)";

}  // namespace

Sound Read(const std::string& nativePath)
{
    Sound sound;
    test_process::Result r = test_process::Run({{"python3", "-c", kReadWav, nativePath}, {}, "", "", {}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const size_t eol = r.out.find('\n');
    if (eol == std::string::npos) {
        ADD_FAILURE() << "no header read from " << nativePath;
        return sound;
    }
    std::istringstream head(r.out.substr(0, eol));
    head >> sound.channels >> sound.sampleWidth >> sound.rate >> sound.frames;
    const std::string bytes = r.out.substr(eol + 1);
    sound.samples.resize(bytes.size() / 2);
    // Little-endian samples on a little-endian machine.
    std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * 2);
    return sound;
}

}  // namespace wav_file
