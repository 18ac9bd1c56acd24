/*
 * Synthesises sine tones and encodes them in memory as complete Ogg Vorbis files. Samples go
 * through the Vorbis analysis and bitrate stages to become packets, libogg gathers the packets
 * into pages, and each finished page is appended to the result. The loop ends when the page marked
 * as end of stream has been written.
 */
#include "support/OggSeeds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace fuzz {

std::string EncodeOgg(uint32_t rate, int channels, uint32_t frames)
{
    std::string file;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Only vi exists at this point, so it alone is cleared, and the caller gets an empty string.
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.1f) != 0) {
        vorbis_info_clear(&vi);
        return file;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number keeps the output identical from run to run.
    ogg_stream_init(&os, 0x5EED);
    ogg_page og;
    // The page points into memory owned by the stream state, so it is copied out before the next
    // libogg call.
    auto put = [&] {
        file.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
        file.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    // The three header packets must come first and in this order. The flush below forces them out,
    // so audio starts on a fresh page as Vorbis requires.
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) put();
    const double pi = 3.14159265358979323846;
    uint32_t done = 0;
    bool eos = false;
    while (!eos) {
        if (done < frames) {
            // 2500 frames go in as 1024, 1024 and 452.
            const uint32_t n = std::min<uint32_t>(1024, frames - done);
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i) {
                // Time comes from the absolute frame index, so the wave runs on smoothly across
                // chunks.
                const double t = static_cast<double>(done + i) / rate;
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = static_cast<float>(0.3 * std::sin(2 * pi * 220.0 * (c + 1) * t) * (0.6 + 0.4 * t));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Writing zero samples tells libvorbis that the input has ended, which makes it mark
            // the last packet. With frames 0 this happens on the first pass.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Cleared in reverse order of set-up, since the block and the analysis state refer to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return file;
}

std::vector<std::string> OggSeeds()
{
    return {EncodeOgg(8000, 1, 64), EncodeOgg(22050, 2, 2500), EncodeOgg(44100, 2, 4410), EncodeOgg(11025, 1, 3000)};
}

}  // namespace fuzz
