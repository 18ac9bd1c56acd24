/*
 * Encodes four small generated pictures, one raw, two RLX and one PNG, with varied cell lists,
 * then assembles a fifth directly from its parts.
 */
#include "support/PxfSeeds.h"

#include <cstdint>

#include "graphics/PxfReader.h"
#include "tools/PxfEncode.h"

namespace fuzz {

std::vector<std::string> PxfSeedFiles()
{
    struct Seed {
        int width;
        int height;
        uint16_t encoding;
        int16_t words;
        std::vector<SprtInfo> cells;
    };
    // The seed with six words per cell is the one whose cell has non-zero values in its last two
    // fields; it also holds an all-zero cell.
    const Seed seeds[] = {
        {8, 6, CPxfReader::kEncodingRaw, 4, {{0, 0, 8, 6, 0, 0}}},
        {12, 10, CPxfReader::kEncodingRLX, 4, {{0, 0, 6, 5, 0, 0}, {6, 5, 6, 5, 0, 0}}},
        {9, 7, CPxfReader::kEncodingRLX, 6, {{1, 1, 3, 3, 2, -2}, {0, 0, 0, 0, 0, 0}}},
        {10, 4, CPxfReader::kEncodingPNG, 4, {{0, 0, 10, 4, 0, 0}, {2, 1, 5, 2, 0, 0}}},
    };
    std::vector<std::string> files;
    for (const Seed& s : seeds) {
        // Runs, repeats and slow gradients, so that every kind of RLX run appears.
        std::vector<uint32_t> pixels(static_cast<size_t>(s.width) * s.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const auto n = static_cast<uint32_t>(i);
            // Of every five pixels, two share one opaque colour and three change with the index.
            pixels[i] = i % 5 < 2 ? 0xFF102030u : ((n * 37u) << 24 | (n * 3u) << 16 | (n * 5u) << 8 | n);
        }
        std::string out, error;
        // A picture that fails to encode is left out without notice.
        if (PxfEncode(pixels.data(), s.width, s.height, s.encoding, s.cells, s.words, out, error)) files.push_back(out);
    }
    // A cell that reaches outside its picture, as real data may hold.
    PxfFile file;
    file.width = 4;
    file.height = 4;
    file.payload = std::string(4 * 4 * 4, '\x7F');
    // The cell starts at 2 and is 5 wide, so it reaches 7 in a picture of 4. PxfAssemble takes the
    // fields as given here, with no pixels to encode.
    file.cells = {{2, 2, 5, 5, 0, 0}};
    files.push_back(PxfAssemble(file));
    return files;
}

}  // namespace fuzz
