/*
 * Makes a repeatable Vorbis file from a computed signal and decodes such files with an external
 * program. Encode takes its samples from Signal, passes them through the Vorbis encoder into Ogg
 * packets and pages, and notes where each page lies in the file. Oggdec goes the other way through
 * temporary files, so its samples do not depend on the game's own decoder.
 */
#include "support/OggFixture.h"

#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

#include "support/ArchiveFixture.h"
#include "support/Process.h"

namespace ogg_fixture {

std::vector<float> Signal(uint32_t rate, int channels, uint32_t frames)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    const double pi = 3.14159265358979323846;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The swell moves between 0.2 and 1.0 once in two seconds. The sines add up to 0.45 at
        // most, so the signal cannot clip.
        const double swell = 0.6 + 0.4 * std::sin(2 * pi * 0.5 * t);
        for (int c = 0; c < channels; ++c) {
            // Channels differ in pitch, so swapped channels show: channel 0 has 220 and 557 Hz,
            // channel 1 has 440 and 1107 Hz.
            const double f = 220.0 * (c + 1);
            const double v = 0.3 * std::sin(2 * pi * f * t) + 0.15 * std::sin(2 * pi * (f * 2.5 + 7) * t);
            out[static_cast<size_t>(i) * channels + c] = static_cast<float>(v * swell);
        }
    }
    return out;
}

std::string Encode(uint32_t rate, int channels, uint32_t frames, std::vector<Page>* pages)
{
    std::string file;
    // Cleared before anything can fail, so a failed call leaves no pages of an earlier file. The
    // returned string is then empty.
    if (pages) pages->clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.3f) != 0) {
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
    ogg_stream_init(&os, 0x5EED);

    auto putPage = [&](const ogg_page& og) {
        Page p;
        // The offset is the file's length before the page is appended. The bytes are copied at
        // once because libogg reuses the page's memory in later calls.
        p.offset = file.size();
        p.size = static_cast<size_t>(og.header_len + og.body_len);
        p.granule = ogg_page_granulepos(&og);
        file.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
        file.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
        if (pages) pages->push_back(p);
    };

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // The three header packets must come first and in this order. Flushing them ends their last
    // page, so that audio starts on a new one, as Vorbis in Ogg requires.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) putPage(og);

    const std::vector<float> pcm = Signal(rate, channels, frames);
    const uint32_t chunk = 1024;
    uint32_t done = 0;
    bool eos = false;
    while (!eos) {
        if (done < frames) {
            // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
            const uint32_t n = std::min(chunk, frames - done);
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i) {
                // The encoder wants one array per channel, so the interleaved samples are split
                // here.
                for (int c = 0; c < channels; ++c) buf[c][i] = pcm[static_cast<size_t>(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // A count of zero tells the encoder that the input has ended. It then marks its last
            // packet, which gives the end-of-stream page this loop waits for.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here, because the block goes to the bitrate manager and its
            // packets come out of the flush loop below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    putPage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Once the input is used up, waiting packets are forced out although their page is not
        // full.
        if (done >= frames && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) {
                putPage(og);
                if (ogg_page_eos(&og)) eos = true;
            }
        }
    }
    // The block is cleared before the encoder state it was made from, and the info that state
    // refers to goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return file;
}

std::vector<int16_t> Oggdec(const std::string& oggBytes, std::string* error)
{
    std::vector<int16_t> out;
    archive_fixture::TempDir dir;
    const std::string in = dir.native() + "/in.ogg";
    const std::string raw = dir.native() + "/out.raw";
    if (!archive_fixture::WriteBytes(in, oggBytes)) {
        if (error) *error = "cannot write " + in;
        return out;
    }
    // Asks for headerless, signed, little-endian 16-bit output, which can be copied straight into
    // int16_t on a little-endian host.
    const auto r = test_process::Run(
        {{"oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", raw, in}, {}, "", "", {}});
    if (r.exitCode != 0) {
        if (error) *error = "oggdec failed: " + r.err;
        return out;
    }
    const std::string bytes = archive_fixture::ReadBytes(raw);
    // Two bytes make a sample, so 8 bytes of stereo are 4 samples or 2 frames.
    out.resize(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

}  // namespace ogg_fixture
