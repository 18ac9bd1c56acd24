// pelorus-tone: writes an Ogg Vorbis file of simple tones played one after another, for games'
// music and effects made at build time (the demo's are). Every run with the same arguments writes
// the same bytes: the noise comes from a fixed-seed generator and the stream serial is fixed.
//
//   pelorus-tone OUT.ogg [--rate HZ] [--channels 1|2] [--quality Q] [--repeat N] NOTE...
//
// A NOTE is WAVE:HZ[+HZ...]:MS[:GAIN]: WAVE is sine, square, triangle, noise or rest; several
// frequencies sound together (a chord); MS is its length in milliseconds; GAIN (0 to 1, default
// 0.5) its loudness. Each note rises over 5 ms and falls over its last fifth, so notes do not click.
// With two channels the second is the first a little later, which widens the sound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "base/ExecLog.h"

namespace {

// One parsed NOTE, filled by ParseNote and read by Render. After a successful parse frequencies
// has at least one entry, because Split never returns an empty list; Render divides by that count.
struct Note {
    std::string wave;
    std::vector<double> frequencies;
    int ms = 0;
    double gain = 0.5;
};

int Usage(const char* why)
{
    AddExecLog("Usage");
    std::fprintf(stderr,
                 "pelorus-tone: %s\nusage: pelorus-tone OUT.ogg [--rate HZ] [--channels 1|2] [--quality Q] "
                 "[--repeat N] WAVE:HZ[+HZ...]:MS[:GAIN]...\n",
                 why);
    return 2;
}

// Succeeds only when strtod consumes the whole text and the value lies within lo to hi, both
// included. On failure out keeps its old value.
bool ParseNumber(const std::string& text, double lo, double hi, double& out)
{
    AddExecLog("ParseNumber");
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
    // too.
    if (end == nullptr || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

// Keeps empty parts: "a::b" gives "a", "" and "b". A note such as "sine:440+:100" therefore fails
// in ParseNumber on the empty part.
std::vector<std::string> Split(const std::string& text, char at)
{
    AddExecLog("Split");
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// On false the note may be partly filled and must be dropped. A rest needs its frequency field as
// well, as in "rest:0:100".
bool ParseNote(const std::string& text, Note& note)
{
    AddExecLog("ParseNote");
    const std::vector<std::string> fields = Split(text, ':');
    if (fields.size() != 3 && fields.size() != 4) return false;
    note.wave = fields[0];
    if (note.wave != "sine" && note.wave != "square" && note.wave != "triangle" && note.wave != "noise" &&
        note.wave != "rest") {
        return false;
    }
    for (const std::string& f : Split(fields[1], '+')) {
        double hz = 0;
        if (!ParseNumber(f, 0, 20000, hz)) return false;
        note.frequencies.push_back(hz);
    }
    double ms = 0;
    if (!ParseNumber(fields[2], 1, 600000, ms)) return false;
    note.ms = static_cast<int>(ms);
    if (fields.size() == 4 && !ParseNumber(fields[3], 0, 1, note.gain)) return false;
    return true;
}

// One sample of a wave at phase p (in turns).
double Wave(const std::string& wave, double p, uint32_t& seed)
{
    AddExecLog("Wave");
    const double f = p - std::floor(p);
    if (wave == "sine") return std::sin(2 * 3.14159265358979323846 * f);
    if (wave == "square") return f < 0.5 ? 0.6 : -0.6;
    if (wave == "triangle") return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    if (wave == "noise") {
        // A linear congruential step, wrapping modulo 2^32. The caller holds the state, so each
        // call moves the sequence on; the 15 bits taken, 0 to 32767, map onto -1 to 1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 16) & 0x7FFF) / 16383.5 - 1.0;
    }
    return 0;
}

std::vector<float> Render(const std::vector<Note>& notes, uint32_t rate)
{
    AddExecLog("Render");
    std::vector<float> out;
    // One state serves the whole run, so a noise note played again by --repeat continues the
    // sequence instead of restarting it.
    uint32_t seed = 0x5EED;
    for (const Note& note : notes) {
        // At 22050 Hz a 250 ms note gets 5512 frames, an attack of 110 and a release of 1102. The
        // minimum of 1 keeps the ramp divisions below from dividing by zero.
        const size_t frames = static_cast<size_t>(note.ms) * rate / 1000;
        const size_t attack = std::max<size_t>(1, rate / 200);
        const size_t release = std::max<size_t>(1, frames / 5);
        for (size_t i = 0; i < frames; ++i) {
            double v = 0;
            for (double hz : note.frequencies) v += Wave(note.wave, hz * static_cast<double>(i) / rate, seed);
            // This draw replaces the sum for noise. The loop above has already advanced seed once
            // per listed frequency, so their number affects which values are heard.
            if (note.wave == "noise") v = Wave(note.wave, 0, seed);
            // A chord shares the gain: three frequencies at 0.6 weigh 0.2 each, so their sum stays
            // within 0.6.
            v *= note.gain / static_cast<double>(note.wave == "noise" ? 1 : note.frequencies.size());
            double envelope = 1;
            if (i < attack) envelope = static_cast<double>(i) / attack;
            // Taking the smaller value lets the two ramps overlap in short notes. Since i stays
            // below frames, the subtraction cannot wrap; the last sample is scaled by at most
            // 1/release.
            if (frames - i <= release) envelope = std::min(envelope, static_cast<double>(frames - i) / release);
            out.push_back(static_cast<float>(v * envelope));
        }
    }
    return out;
}

// Writes the stream to file, which the caller opens and closes. Returns false when the encoder
// refuses the settings or a write comes up short.
bool Encode(const std::vector<float>& mono, uint32_t rate, int channels, float quality, FILE* file)
{
    AddExecLog("Encode");
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x70E5);

    bool ok = true;
    // After a failed write nothing more is written, but encoding runs on, so the loop still meets
    // its end page and the clean-up is reached.
    auto put = [&](const ogg_page& og) {
        ok = ok &&
             std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), file) == static_cast<size_t>(og.header_len);
        ok = ok && std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), file) == static_cast<size_t>(og.body_len);
    };
    // Vorbis requires its three header packets first, in this order. The flush below forces them
    // out so that audio starts on a fresh page.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) put(og);

    // The second channel lags by 7 ms.
    const size_t lag = channels == 2 ? rate * 7 / 1000 : 0;
    const size_t frames = mono.size();
    const size_t chunk = 1024;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        if (done < frames) {
            const size_t n = std::min(chunk, frames - done);
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                const size_t at = done + i;
                buf[0][i] = mono[at];
                // At 22050 Hz the lag is 154 samples: the second channel is silent until at
                // reaches 154, then plays the first from its start.
                if (channels == 2) buf[1][i] = at >= lag ? mono[at - lag] : 0.0f;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Zero samples tell the encoder that the input has ended. It then marks the last
            // packet, and the page carrying that mark sets eos, the only way out of the loop.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Cleared in reverse order of set-up; vi goes last because the analysis state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    AddExecLog("main");
    if (argc < 3) return Usage("an output file and at least one note are needed");
    const std::string out = argv[1];
    // All are doubles so that one pointer can select any option; three are cut to integers later,
    // so --repeat 2.9 plays twice.
    double rate = 22050, channels = 1, quality = 0.2, repeat = 1;
    std::vector<Note> notes;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        double* option = arg == "--rate"       ? &rate
                         : arg == "--channels" ? &channels
                         : arg == "--quality"  ? &quality
                         : arg == "--repeat"   ? &repeat
                                               : nullptr;
        // Options may stand between notes and still apply to the whole file; when one is repeated,
        // the last wins.
        if (option) {
            const double lo = option == &rate ? 8000 : option == &channels ? 1 : option == &quality ? -0.1 : 1;
            const double hi = option == &rate ? 96000 : option == &channels ? 2 : option == &quality ? 1 : 1000;
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], lo, hi, *option)) {
                return Usage(
                    (arg + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi)).c_str());
            }
            ++i;
            continue;
        }
        Note note;
        if (!ParseNote(arg, note)) return Usage(("not a note: " + arg).c_str());
        notes.push_back(note);
    }
    if (notes.empty()) return Usage("no notes");
    std::vector<Note> all;
    for (int r = 0; r < static_cast<int>(repeat); ++r) all.insert(all.end(), notes.begin(), notes.end());
    const uint32_t hz = static_cast<uint32_t>(rate);
    const std::vector<float> samples = Render(all, hz);
    // Opened only after parsing and rendering, so a bad command line does not truncate an existing
    // file.
    FILE* file = std::fopen(out.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "pelorus-tone: %s cannot be written\n", out.c_str());
        return 1;
    }
    const bool ok = Encode(samples, hz, static_cast<int>(channels), static_cast<float>(quality), file);
    // fclose stands first so that it runs whatever ok holds: buffered data may fail to be written
    // only here, and the file is closed before it is removed.
    if (std::fclose(file) != 0 || !ok) {
        std::fprintf(stderr, "pelorus-tone: writing %s failed\n", out.c_str());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}
