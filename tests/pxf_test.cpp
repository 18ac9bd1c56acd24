// PXF pictures: hand-assembled RLX streams decoded into pictures chosen here, a table of load
// outcomes with the texts the trace ring records, PNG payloads and PXF files written by python3
// (struct and zlib, a writer of its own), the cell helpers, and pelorus-data's PXF commands.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "graphics/DIBSprite.h"
#include "graphics/PxfReader.h"
#include "support/ArchiveFixture.h"
#include "support/DataTool.h"
#include "support/Process.h"
#include "tools/PxfEncode.h"

using archive_fixture::TempDir;

namespace {

// The trace texts, as `printf TEXT | iconv -f utf-8 -t cp932 | xxd -p` gives them.
const std::string kOpenError = "\x83\x49\x81\x5b\x83\x76\x83\x93\x83\x47\x83\x89\x81\x5b";  // オープンエラー
const std::string kFormatError =
    "\x83\x74\x83\x48\x81\x5b\x83\x7d\x83\x62\x83\x67\x83\x47\x83\x89\x81\x5b";  // フォーマットエラー
const std::string kCreateError =
    "\x83\x43\x83\x81\x81\x5b\x83\x57\x8d\xec\x90\xac\x8e\xb8\x94\x73";               // イメージ作成失敗
const std::string kDecodeError = "\x83\x66\x83\x52\x81\x5b\x83\x68\x8e\xb8\x94\x73";  // デコード失敗
const std::string kCellError =
    "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x97\x76\x91\x66\x90\x94\x83\x47\x83\x89\x81\x5b";  // スプライト要素数エラー
const std::string kRgbError = "\x82\x71\x82\x66\x82\x61\x93\x57\x8a\x4a\x82\xc9\x8e\xb8\x94\x73";  // ＲＧＢ展開に失敗
// The texts a failed load may leave, used to check that a successful load traced none of them.
// kRgbError is not in the list because a picture with bad colour codes still loads and has that
// text in its log.
const std::vector<std::string> kFailures = {kOpenError, kFormatError, kCreateError, kDecodeError, kCellError};

// Low byte first, as PXF numbers are stored: 0x8003 becomes the bytes 03 80.
std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The low half goes first, so the pixel 0x11223344 becomes 44 33 22 11, which is the order B, G,
// R, A.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// Takes ints so that values above 0x7F need no cast at the call, and appends them one by one so
// that zero bytes inside a stream are kept.
std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// An RLX payload has two sections, each behind its own 32-bit length: all alpha runs, then all
// colour runs. The streams are not checked here, so a case can pass runs that are cut or too long.
// Behind a 3-byte alpha section the colour length stands at offset 7, which damaged cases below
// rely on.
std::string RlxPayload(const std::string& alpha, const std::string& colour)
{
    return Le32(static_cast<uint32_t>(alpha.size())) + alpha + Le32(static_cast<uint32_t>(colour.size())) + colour;
}

// One cell covers the whole picture, and the other fields keep the defaults of PxfFile. Cell sizes
// are signed 16-bit numbers, so a width of 40000 would turn negative in the cell; the cases that
// try picture sizes clear the cells.
PxfFile File(uint16_t width, uint16_t height, uint16_t encoding, std::string payload)
{
    PxfFile f;
    f.width = width;
    f.height = height;
    f.encoding = encoding;
    f.payload = std::move(payload);
    f.cells = {{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0}};
    return f;
}

// Runs f with the trace ring on; the log it leaves.
std::string TraceOf(const std::function<void()>& f)
{
    // The log goes to a file in a directory of this call and is read into the result before dir
    // goes out of scope. The ring has to be started before f runs and saved after it, or the log
    // would lack what f traced.
    TempDir dir;
    SaveExecLog(nullptr);
    InitExecLog();
    f();
    SaveExecLog(dir.engine().c_str());
    return archive_fixture::ReadBytes(dir.native() + "/PLLog.txt");
}

// Looks for a whole message. The colon before it and the line end after it keep a text from
// matching as the beginning of a longer one.
bool Traced(const std::string& log, const std::string& text)
{
    return log.find(":" + text + "\n") != std::string::npos;
}

std::vector<uint32_t> PixelsOf(const CDIBSprite& s)
{
    // Rows follow each other without padding, so pixel (x, y) is element y * width + x of the
    // result. Call it only on a sprite that holds a picture, since GetPixels is null after a load
    // refused before the picture was made.
    return std::vector<uint32_t>(s.GetPixels(), s.GetPixels() + static_cast<size_t>(s.GetWidth()) * s.GetHeight());
}

// The picture of the python writers: flat on the left (runs), ramps to the right (deltas).
uint32_t Picture(int x, int y)
{
    // The function px in the Python script has the same formulas, and the two must be changed
    // together. Each channel has its own formula, so swapped channels show: (0, 0) gives
    // 0xFF0028C8 and (6, 1) gives 0x2D173937.
    const uint32_t r = x < 3 ? 0 : (x * 3 + y * 5) & 255;
    const uint32_t g = (y * 17 + 40) & 255;
    const uint32_t b = x < 4 ? 200 : (x * 9 + y) & 255;
    const uint32_t a = x < 6 ? 255 : (x * y * 7 + 3) & 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Goes row by row, left to right. Without alpha the top byte is cleared, which is what the sprite
// holds after loading an RGB PNG.
std::vector<uint32_t> PictureOf(int w, int h, bool alpha = true)
{
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(alpha ? Picture(x, y) : Picture(x, y) & 0x00FFFFFF);
    return p;
}

// python3 pxf.py png OUT W H CTYPE DEPTH INTERLACE: a PNG of the picture above (palette: index
// x % 4). python3 pxf.py pxf OUT raw|rlx|png KIND W H [x,y,w,h[,ox,oy] ...]: a PXF of it, the
// RLX stream made by a greedy encoder of its own with a damaged control code in front.
// python3 pxf.py head OUT W H: a PNG that declares W x H RGBA and holds no pixel data.
const char* kPython = R"(import struct, sys, zlib
def px(x, y):
    r = 0 if x < 3 else (x * 3 + y * 5) & 255; g = (y * 17 + 40) & 255
    b = 200 if x < 4 else (x * 9 + y) & 255
    a = 255 if x < 6 else (x * y * 7 + 3) & 255
    return r, g, b, a
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
def png(w, h, ctype, depth, interlace):
    def sample(x, y):
        r, g, b, a = px(x, y)
        v = {2: [r, g, b], 6: [r, g, b, a], 0: [r], 3: [x % 4]}[ctype]
        return bytes(v) if depth == 8 else b''.join(struct.pack('>H', c * 257) for c in v)
    def rows(xs, ys): return b''.join(b'\0' + b''.join(sample(x, y) for x in xs) for y in ys)
    if interlace:
        data = b''
        for x0, y0, dx, dy in [(0,0,8,8),(4,0,8,8),(0,4,4,8),(2,0,4,4),(0,2,2,4),(1,0,2,2),(0,1,1,2)]:
            xs, ys = range(x0, w, dx), range(y0, h, dy)
            if len(xs) and len(ys): data += rows(xs, ys)
    else:
        data = rows(range(w), range(h))
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, interlace))
    if ctype == 3: out += chunk(b'PLTE', bytes(range(12)))
    return out + chunk(b'IDAT', zlib.compress(data)) + chunk(b'IEND', b'')
def rlx(w, h):
    p = [px(x, y) for y in range(h) for x in range(w)]
    n = len(p)
    al, i = b'', 0
    while i < n:
        j = i
        while j < n and j - i < 32768 and p[j][3] == p[i][3]: j += 1
        if j - i >= 2: al += struct.pack('<HB', 0x8000 | (j - i - 1), p[i][3]); i = j; continue
        al += struct.pack('<HB', 1, p[i][3]); i += 1
    co, i = b'\xc7', 0
    def delta(a, b):
        d = [(b[k] - a[k]) & 255 for k in range(3)]
        s = [v - 256 if v >= 128 else v for v in d]
        if all(abs(v) <= 15 for v in s):
            w = 0
            for v, sh, sg in zip(s, (10, 5, 0), (14, 9, 4)): w |= abs(v) << sh | (1 << sg if v < 0 else 0)
            return w
        if all(v <= 31 for v in d): return 0x8000 | d[0] << 10 | d[1] << 5 | d[2]
        return None
    while i < n:
        j = i
        while j < n and j - i < 64 and p[j][:3] == p[i][:3]: j += 1
        if j - i >= 2: co += bytes([0x40 | (j - i - 1), p[i][2], p[i][1], p[i][0]]); i = j; continue
        words = []
        while i + len(words) < n and len(words) < 63:
            k = i + len(words)
            w = delta(p[k - 1][:3] if k else (0, 0, 0), p[k][:3])
            if w is None: break
            words.append(w)
        if words:
            co += bytes([0x80 | len(words)]) + b''.join(struct.pack('<H', w) for w in words); i += len(words); continue
        co += bytes([1, p[i][2], p[i][1], p[i][0]]); i += 1
    return struct.pack('<I', len(al)) + al + struct.pack('<I', len(co)) + co
def pxf(enc, kind, w, h, cells):
    def raw(): return b''.join(bytes([b, g, r, a]) for y in range(h) for x in range(w) for r, g, b, a in [px(x, y)])
    payload = {'raw': raw,
               'rlx': lambda: rlx(w, h), 'png': lambda: png(w, h, 6, 8, 0)}[enc]()
    words = 6 if any(len(c) == 6 for c in cells) else 4
    table = b''.join(struct.pack('<%dh' % words, *(c + [0] * (words - len(c)))) for c in cells)
    head = struct.pack('<4sHHIHHIIH66sI', b'PXF ', 92, kind, 0, w, h, w * h * 4, len(payload) + 4,
                       ['raw', 'rlx', 'png'].index(enc), b'\0' * 66, len(payload))
    return head + payload + struct.pack('<IIhh', 0, 4 + len(cells) * words * 2, len(cells), words) + table + b'\0' * 4
def head(w, h):
    ihdr = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(b'')) + chunk(b'IEND', b'')
mode = sys.argv[1]
if mode == 'png': open(sys.argv[2], 'wb').write(png(*map(int, sys.argv[3:8])))
elif mode == 'head': open(sys.argv[2], 'wb').write(head(int(sys.argv[3]), int(sys.argv[4])))
elif mode == 'pxf':
    cells = [list(map(int, c.split(','))) for c in sys.argv[7:]]
    open(sys.argv[2], 'wb').write(pxf(sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), cells))
)";

std::string Python()
{
    // Debian's own interpreter when there is one: a version manager's shim starts slowly.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

test_process::Result RunPython(const TempDir& dir, std::vector<std::string> args)
{
    // The script is written again on each run, so a caller can use one directory for several runs.
    // Interpreter and script go in front of args, which makes the first of args the mode that the
    // script finds in sys.argv[1].
    const std::string script = dir.native() + "/pxf.py";
    archive_fixture::WriteBytes(script, kPython);
    args.insert(args.begin(), {Python(), script});
    test_process::Command cmd;
    cmd.args = args;
    return test_process::Run(cmd);
}

// A PNG stream of the picture from the python writer.
std::string PythonPng(int w, int h, int ctype, int depth, int interlace)
{
    TempDir dir;
    const std::string out = dir.native() + "/p.png";
    test_process::Result r = RunPython(dir, {"png", out, std::to_string(w), std::to_string(h), std::to_string(ctype),
                                             std::to_string(depth), std::to_string(interlace)});
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failed run the caller goes on with whatever could be read.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return archive_fixture::ReadBytes(out);
}

// ---------------------------------------------------------------------------------------------
// RLX streams by hand.

struct RlxCase {
    const char* title;
    uint16_t width;
    uint16_t height;
    // The two sections without their lengths, which RlxPayload puts in front.
    std::string alpha;
    std::string colour;
    std::vector<uint32_t> pixels;
    // Set when the colour section holds an error code, which is traced but does not make the load
    // fail.
    bool rgbError = false;
};

// A delta word changes the pixel before it. With bit 15 set it holds three unsigned 5-bit steps
// for R, G and B: 0x8421 is +1 +1 +1. With bit 15 clear each group of five bits is a sign and a
// 4-bit size: 0x4A31 is R-2 G-1 B-1. So R 30, G 20, B 10 becomes 31, 21, 11 and then 29, 20, 10.
// Each channel wraps on its own: 250 + 31 is 281, kept as 25.
std::vector<RlxCase> RlxCases()
{
    // An alpha run starts with a 16-bit word. With bit 15 set, the next byte is repeated for the
    // low 15 bits plus one pixels, so 0x8003 covers four; otherwise the word counts the literal
    // bytes that follow. A colour run starts with a byte whose top two bits choose literal triples
    // (00), a repeat (01), delta words (10) or an error code (11). 0x42 repeats B 10, G 20, R 30
    // for 2 + 1 pixels, so the first case's fourth pixel has alpha only.
    return {
        {"alpha repeat 0x8003 and colour repeat 0x42 (the worked example)",
         4,
         1,
         Bytes({0x03, 0x80, 0x80}),
         Bytes({0x42, 10, 20, 30}),
         {0x801E140A, 0x801E140A, 0x801E140A, 0x80000000}},
        {"literal alpha and literal triples",
         3,
         1,
         Bytes({0x03, 0x00, 0x11, 0x22, 0x33}),
         Bytes({0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         {0x11030201, 0x22060504, 0x33090807}},
        {"delta words 0x8421 (+1 +1 +1) and 0x4A31 (R-2 G-1 B-1)",
         3,
         1,
         Bytes({0x02, 0x80, 0xFF}),
         Bytes({0x01, 10, 20, 30, 0x82, 0x21, 0x84, 0x31, 0x4A}),
         {0xFF1E140A, 0xFF1F150B, 0xFF1D140A}},
        {"delta arithmetic wraps: B 250 + 31 = 25",
         2,
         1,
         Bytes({0x01, 0x80, 0xFF}),
         Bytes({0x01, 250, 0, 0, 0x81, 0x1F, 0x80}),
         {0xFF0000FA, 0xFF000019}},
        {"a delta run from pixel 0 starts from black; 1 - 2 wraps to 255",
         2,
         1,
         Bytes({0x01, 0x80, 0x40}),
         Bytes({0x82, 0x21, 0x84, 0x12, 0x00}),
         {0x40010101, 0x400101FF}},
        {"error code 0xC5 is skipped alone; empty literal and delta runs",
         2,
         1,
         Bytes({0x01, 0x80, 0xFF}),
         Bytes({0x00, 0xC5, 0x80, 0x41, 1, 2, 3}),
         {0xFF030201, 0xFF030201},
         true},
        {"repeat runs are cut at the last pixel, runs after it write nothing",
         2,
         1,
         Bytes({0x09, 0x80, 0x77, 0x01, 0x00, 0x55}),
         Bytes({0x4F, 1, 2, 3, 0x02, 9, 9, 9, 8, 8, 8, 0x83, 1, 0, 2, 0, 3, 0}),
         {0x77030201, 0x77030201}},
        {"literal runs are cut at the last pixel",
         3,
         1,
         Bytes({0x05, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50}),
         Bytes({0x05, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         {0x10030201, 0x20060504, 0x30090807}},
        {"short sections leave the rest zero",
         2,
         2,
         Bytes({0x01, 0x80, 0xFF}),
         Bytes({0x40, 5, 6, 7}),
         {0xFF070605, 0xFF000000, 0, 0}},
        {"runs cross rows; a delta after a repeat starts from the pixel before",
         2,
         2,
         Bytes({0x03, 0x80, 0xC0}),
         Bytes({0x42, 16, 16, 16, 0x81, 0x21, 0x84}),
         {0xC0101010, 0xC0101010, 0xC0101010, 0xC0111111}},
        {"colour is ORed below the alpha, whatever the alpha run kind",
         2,
         1,
         Bytes({0x01, 0x00, 0x00, 0x00, 0x80, 0x7F}),
         Bytes({0x41, 0xFF, 0xFF, 0xFF}),
         {0x00FFFFFF, 0x7FFFFFFF}},
        {"empty sections", 1, 1, "", "", {0}},
    };
}

TEST(PxfRlx, DecodesHandAssembledStreams)
{
    for (const RlxCase& c : RlxCases()) {
        SCOPED_TRACE(c.title);
        const std::string bytes = PxfAssemble(File(c.width, c.height, 1, RlxPayload(c.alpha, c.colour)));
        CDIBSprite s;
        bool ok = false;
        // ok is set through the reference and checked outside, because an ASSERT inside the lambda
        // would leave only the lambda and the test would go on.
        const std::string log = TraceOf([&] { ok = s.ReadMemory(bytes.data(), bytes.size()); });
        ASSERT_TRUE(ok);
        EXPECT_EQ(PixelsOf(s), c.pixels);
        EXPECT_TRUE(Traced(log, "CDIBSprite::DecodeRLX"));
        EXPECT_EQ(Traced(log, kRgbError), c.rgbError);
        // The cell table is read from where the colour section ends.
        ASSERT_EQ(s.GetSprtCount(), 1);
        // The cell's width also proves the position in the cases whose runs describe more pixels
        // than the picture has: the surplus must still be read past, or the table would be looked
        // for too early.
        EXPECT_EQ(s.GetSprtInfo(0)->w, c.width);
    }
}

// Each error code is traced where it stands.
TEST(PxfRlx, EveryErrorCodeIsTraced)
{
    // The 0x40 run fills the only pixel. Two error codes stand before it and one after it, so a
    // count of three shows that the colour section is read to its end even when the picture is
    // already full.
    const std::string bytes = PxfAssemble(
        File(1, 1, 1, RlxPayload(Bytes({0x00, 0x80, 0xFF}), Bytes({0xC0, 0xFF, 0x40, 1, 2, 3, 0xC1}))));
    CDIBSprite s;
    const std::string log = TraceOf([&] { ASSERT_TRUE(s.ReadMemory(bytes.data(), bytes.size())); });
    const std::string line = ":" + kRgbError + "\n";
    size_t n = 0;
    for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(PixelsOf(s), std::vector<uint32_t>{0xFF030201});
}

// ---------------------------------------------------------------------------------------------
// Load outcomes.

struct LoadCase {
    std::string title;
    std::string bytes;
    std::string failure;                // empty: the load succeeds
    std::vector<uint32_t> pixels = {};  // checked when given
    std::vector<SprtInfo> cells = {};   // checked when given
};

// The four bytes of each pixel all differ, so a wrong byte order shows.
const std::vector<uint32_t> kRaw = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};

// Encoding 0 has no row padding and no length of its own: just the pixels, four bytes each.
std::string RawPayload(const std::vector<uint32_t>& p)
{
    std::string s;
    for (uint32_t v : p) s += Le32(v);
    return s;
}

// An edit changes the fields before PxfAssemble lays out the file. Damage that the fields cannot
// express, such as a false length or a cut, is applied to the assembled bytes afterwards.
std::string RawFile(std::function<void(PxfFile&)> edit = nullptr)
{
    PxfFile f = File(2, 2, 0, RawPayload(kRaw));
    if (edit) edit(f);
    return PxfAssemble(f);
}

std::string PngFile(uint16_t w, uint16_t h, const std::string& png) { return PxfAssemble(File(w, h, 2, png)); }

// b is a copy, so the caller's bytes stay whole.
std::string Put16(std::string b, size_t at, uint16_t v)
{
    b.replace(at, 2, Le16(v));
    return b;
}

std::vector<LoadCase> LoadCases()
{
    // The offsets below follow from the layout. The header has 96 bytes, with the kind at 6 and
    // the payload length n at 92. After the payload come 8 bytes, the cell count and the words per
    // cell in 2 bytes each, the cells, and a trailing 4-byte word. The plain RawFile therefore has
    // 96 + 16 + 8 + 4 + 8 + 4 = 136 bytes.
    std::vector<LoadCase> c;
    // Kinds on both sides of the refused range 2 to 5 load, and so does the largest 16-bit value,
    // so there is no upper limit.
    for (uint16_t kind : {0, 1, 6, 0xFFFF})
        c.push_back({"kind " + std::to_string(kind), RawFile([&](PxfFile& f) { f.kind = kind; }), "", kRaw});
    for (uint16_t kind : {2, 3, 4, 5})
        c.push_back({"kind " + std::to_string(kind), RawFile([&](PxfFile& f) { f.kind = kind; }), kFormatError});
    // An unknown encoding is reported as a decoding failure and not as a format error, although
    // the header alone shows it.
    for (uint16_t enc : {3, 0xFFFF})
        c.push_back({"encoding " + std::to_string(enc), RawFile([&](PxfFile& f) { f.encoding = enc; }), kDecodeError});

    // Cell tables.
    c.push_back({"4 words a cell: ox and oy are 0",
                 RawFile([](PxfFile& f) {
                     // The 7s are never written, since a 4-word cell has no place for them; the
                     // reader has to supply zeros.
                     f.cells = {{1, 0, 1, 2, 7, 7}, {0, 1, 2, 1, 7, 7}};
                 }),
                 "",
                 kRaw,
                 {{1, 0, 1, 2, 0, 0}, {0, 1, 2, 1, 0, 0}}});
    c.push_back({"6 words a cell",
                 RawFile([](PxfFile& f) {
                     f.words = 6;
                     f.cells = {{1, 1, 1, 1, -3, 4}};
                 }),
                 "",
                 kRaw,
                 {{1, 1, 1, 1, -3, 4}}});
    // An empty cells vector normally means that the cells are not checked. The test recognises
    // this case by its title and then expects a count of 0.
    c.push_back({"no cells", RawFile([](PxfFile& f) { f.cells.clear(); }), "", kRaw, {}});
    c.push_back({"empty cell at the far corner",
                 RawFile([](PxfFile& f) {
                     f.cells = {{2, 2, 0, 0, 0, 0}};
                 }),
                 "",
                 kRaw,
                 {{2, 2, 0, 0, 0, 0}}});
    // The words per cell are checked even when there is no cell to read, so a bad number is
    // refused with an empty table too.
    for (int16_t words : {5, 0, 3, 8})
        c.push_back({std::to_string(words) + " words a cell", RawFile([&](PxfFile& f) {
                         f.words = words;
                         f.cells.clear();
                     }),
                     kCellError});
    {
        // Count -1 with no cells after it.
        std::string b = RawFile([](PxfFile& f) { f.cells.clear(); });
        // Without cells the file ends in count, words and the trailing word, 2 + 2 + 4 bytes, so
        // the count stands 8 bytes before the end.
        c.push_back({"negative cell count", Put16(b, b.size() - 8, 0xFFFF), kCellError});
    }
    // Game data has cells that reach outside their picture: they load as stored.
    for (SprtInfo cell : {SprtInfo{1, 1, 2, 1, 0, 0}, SprtInfo{0, 1, 1, 2, 0, 0}, SprtInfo{-1, 0, 1, 1, 0, 0},
                          SprtInfo{0, -1, 1, 1, 0, 0}, SprtInfo{1, 0, -1, 1, 0, 0}, SprtInfo{0, 0, 1, -1, 0, 0},
                          SprtInfo{3, 0, 0, 0, 0, 0}, SprtInfo{-32768, 32767, 32767, -32768, 0, 0}})
        c.push_back({"cell outside the picture (" + std::to_string(cell.x) + " " + std::to_string(cell.y) + " " +
                         std::to_string(cell.w) + " " + std::to_string(cell.h) + ")",
                     RawFile([&](PxfFile& f) {
                         // The ordinary cell in front has to come through unchanged as well, which
                         // shows that the odd one is neither dropped nor clipped and does not
                         // shift its neighbour.
                         f.cells = {{0, 0, 1, 1, 0, 0}, cell};
                     }),
                     "",
                     kRaw,
                     {{0, 0, 1, 1, 0, 0}, cell}});

    // Truncations: the reader finds each before it would read past the end.
    const std::string whole = RawFile();
    c.push_back({"empty file", "", kFormatError});
    // One byte less than the header needs.
    c.push_back({"header cut", whole.substr(0, 95), kFormatError});
    // Half of the 16 payload bytes are left while n still says 16.
    c.push_back({"raw payload cut", whole.substr(0, 96 + 8), kDecodeError});
    // The payload and the 8 bytes after it are whole; of the 4 bytes for count and words the last
    // is missing.
    c.push_back({"cell count cut", whole.substr(0, 96 + 16 + 8 + 3), kCellError});
    // Takes away the trailing word and one byte of the only cell. With just the trailing word
    // gone, as in the next case, the file loads.
    c.push_back({"cells cut", whole.substr(0, whole.size() - 5), kCellError});
    c.push_back({"the unread trailing word missing", whole.substr(0, whole.size() - 4), "", kRaw});

    // Picture sizes.
    const auto sized = [](uint16_t w, uint16_t h) {
        // A raw picture may come without payload, so with payload and cells cleared the size alone
        // decides the outcome, and even the largest case is a tiny file.
        return RawFile([&](PxfFile& f) {
            f.width = w;
            f.height = h;
            f.payload.clear();
            f.cells.clear();
        });
    };
    c.push_back({"width 0", sized(0, 2), kCreateError});
    c.push_back({"height 0", sized(2, 0), kCreateError});
    // 40000 fits the unsigned header field but is refused as a width, while 32767, the largest
    // signed 16-bit number, is taken further down.
    c.push_back({"width 40000", sized(40000, 1), kCreateError});
    // Pictures are bounded at 64 MiB of pixels (16 Mi pixels).
    c.push_back({"32767 x 32767 is more than 64 MiB", sized(32767, 32767), kCreateError});
    c.push_back({"32767 x 16383 is more than 64 MiB", sized(32767, 16383), kCreateError});
    c.push_back({"4096 x 4097 is one row more than 64 MiB", sized(4096, 4097), kCreateError});
    // 8192 * 2048 pixels of 4 bytes are 67108864 bytes, exactly 64 MiB, so the bound itself is
    // still allowed.
    c.push_back({"8192 x 2048 is 64 MiB and loads", sized(8192, 2048), ""});
    c.push_back({"32767 x 1 loads", sized(32767, 1), "", std::vector<uint32_t>(32767, 0)});

    // Raw payload lengths.
    c.push_back(
        {"raw without payload: zero picture", RawFile([](PxfFile& f) { f.payload.clear(); }), "", {0, 0, 0, 0}});
    // Five bytes hold the first pixel and the blue byte 88 of the second. What the payload does
    // not reach stays zero.
    c.push_back({"raw payload shorter than the picture",
                 RawFile([](PxfFile& f) { f.payload.resize(5); }),
                 "",
                 {0x11223344, 0x00000088, 0, 0}});
    // The reader has to continue after n bytes and not after the picture's 16, or it would look
    // for the cell table 4 bytes too early.
    c.push_back({"raw payload longer than the picture: cells after n",
                 RawFile([](PxfFile& f) {
                     f.payload += "junk";
                     f.cells = {{1, 1, 1, 1, 0, 0}};
                 }),
                 "",
                 kRaw,
                 {{1, 1, 1, 1, 0, 0}}});
    {
        std::string b = RawFile();
        // n now promises 1000 bytes in a file of 136.
        b.replace(92, 4, Le32(1000));
        c.push_back({"raw payload length past the end", b, kDecodeError});
    }

    // Damaged RLX.
    const std::string goodAlpha = Bytes({0x03, 0x80, 0xFF});
    // Together with goodAlpha this fills the four pixels exactly, so each damaged case differs
    // from a file that loads in one place only.
    const std::string goodColour = Bytes({0x43, 1, 2, 3});
    c.push_back({"rlx that loads",
                 PxfAssemble(File(2, 2, 1, RlxPayload(goodAlpha, goodColour))),
                 "",
                 {0xFF030201, 0xFF030201, 0xFF030201, 0xFF030201}});
    {
        std::string p = RlxPayload(goodAlpha, goodColour);
        // The first four bytes are the alpha section's length.
        p.replace(0, 4, Le32(100000));
        c.push_back({"rlx alpha section past the end", PxfAssemble(File(2, 2, 1, p)), kDecodeError});
    }
    c.push_back({"rlx literal alpha run past its section",
                 PxfAssemble(File(2, 2, 1, RlxPayload(Bytes({0x04, 0x00, 1, 2}), goodColour))), kDecodeError});
    // The first run already covers all four pixels, yet the one byte left over is refused: a run
    // header needs two, and a full picture does not end the reading of the section.
    c.push_back({"rlx run header cut at its section's end",
                 PxfAssemble(File(2, 2, 1, RlxPayload(Bytes({0x03, 0x80, 0xFF, 0x01}), goodColour))), kDecodeError});
    c.push_back({"rlx repeat without its alpha byte",
                 PxfAssemble(File(2, 2, 1, RlxPayload(Bytes({0x03, 0x80}), goodColour))), kDecodeError});
    c.push_back(
        {"rlx triple cut", PxfAssemble(File(2, 2, 1, RlxPayload(goodAlpha, Bytes({0x02, 1, 2, 3, 4})))), kDecodeError});
    c.push_back({"rlx repeat triple cut", PxfAssemble(File(2, 2, 1, RlxPayload(goodAlpha, Bytes({0x43, 1, 2})))),
                 kDecodeError});
    // Two delta words need four bytes and only three follow. The two cases above cut literal and
    // repeated triples in the same way.
    c.push_back({"rlx delta words cut", PxfAssemble(File(2, 2, 1, RlxPayload(goodAlpha, Bytes({0x82, 1, 0, 2})))),
                 kDecodeError});
    {
        PxfFile f = File(2, 2, 1, Le32(3) + goodAlpha);
        f.cells.clear();
        std::string b = PxfAssemble(f);
        // Ends the file after the 4 + 3 bytes of the alpha section, so there is no colour length
        // to read.
        c.push_back({"rlx colour section missing", b.substr(0, 96 + 7), kDecodeError});
        std::string p = RlxPayload(goodAlpha, goodColour);
        // Offset 7 holds the colour length, which now says 5000 for the 4 bytes present.
        p.replace(7, 4, Le32(5000));
        c.push_back({"rlx colour section past the end", PxfAssemble(File(2, 2, 1, p)), kDecodeError});
    }

    // PNG payloads from the python writer.
    const std::string rgba = PythonPng(7, 3, 6, 8, 0);
    c.push_back({"png RGBA", PngFile(7, 3, rgba), "", PictureOf(7, 3)});
    // The game's reader leaves the alpha of an RGB PNG at 0. It is pxf-encode that makes such
    // pixels opaque, as a test further down shows.
    c.push_back({"png RGB: alpha 0", PngFile(7, 3, PythonPng(7, 3, 2, 8, 0)), "", PictureOf(7, 3, false)});
    c.push_back({"png RGBA interlaced", PngFile(11, 9, PythonPng(11, 9, 6, 8, 1)), "", PictureOf(11, 9)});
    c.push_back({"png RGB interlaced", PngFile(11, 9, PythonPng(11, 9, 2, 8, 1)), "", PictureOf(11, 9, false)});
    // Palette, grey and 16-bit images are valid PNG, but the reader takes only 8-bit RGB and RGBA
    // as a payload.
    c.push_back({"png palette", PngFile(7, 3, PythonPng(7, 3, 3, 8, 0)), kDecodeError});
    c.push_back({"png grey", PngFile(7, 3, PythonPng(7, 3, 0, 8, 0)), kDecodeError});
    c.push_back({"png 16 bits", PngFile(7, 3, PythonPng(7, 3, 6, 16, 0)), kDecodeError});
    // The PNG is 7 x 3. A header one pixel wider or one row shorter is refused, so the two sizes
    // have to agree; neither is cropped or padded to fit.
    c.push_back({"png narrower than the header", PngFile(8, 3, rgba), kDecodeError});
    c.push_back({"png taller than the header", PngFile(7, 2, rgba), kDecodeError});
    {
        std::string bad = rgba;
        bad[1] = 'Q';
        c.push_back({"png with a bad signature", PngFile(7, 3, bad), kDecodeError});
        std::string crc = rgba;
        // IEND is the last 12 bytes and IDAT's checksum the 4 before them, so this flips one bit
        // in the third byte of the checksum.
        crc[crc.size() - 12 - 2] ^= 0x40;  // inside IDAT's CRC
        c.push_back({"png with a damaged IDAT", PngFile(7, 3, crc), kDecodeError});
        // The stream cut inside IEND and nothing after it: libpng must not read past the member.
        std::string cut = PngFile(7, 3, rgba);
        // Six of IEND's 12 bytes are left: its length and half of its type.
        c.push_back({"png cut before its end", cut.substr(0, 96 + rgba.size() - 6), kDecodeError});
    }
    {
        // The cells follow the PNG stream's end, whatever n says.
        PxfFile f = File(7, 3, 2, rgba);
        f.cells = {{1, 2, 3, 1, 0, 0}};
        std::string b = PxfAssemble(f);
        // n now says 7. A reader that trusted it would take bytes from the middle of the PNG for
        // the cell table.
        b.replace(92, 4, Le32(7));
        c.push_back({"png: the cell table follows the stream, not n", b, "", PictureOf(7, 3), {{1, 2, 3, 1, 0, 0}}});
    }
    return c;
}

bool operator==(const SprtInfo& a, const SprtInfo& b)
{
    // All six fields count. The tests use it inside EXPECT_TRUE, since EXPECT_EQ would look the
    // operator up from inside gtest, where one from this unnamed namespace is not found.
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.ox == b.ox && a.oy == b.oy;
}

TEST(PxfLoad, OutcomesAndTheirTraceTexts)
{
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.title);
        CDIBSprite s;
        bool ok = false;
        const char* failure = nullptr;
        // failure starts as null and has to stay null when the load succeeds. After a failure it
        // must hold the same text that the trace shows.
        const std::string log = TraceOf([&] { ok = s.ReadMemory(c.bytes.data(), c.bytes.size(), &failure); });
        if (c.failure.empty()) {
            ASSERT_TRUE(ok) << (failure ? failure : "");
            EXPECT_EQ(failure, nullptr);
            for (const std::string& f : kFailures) EXPECT_FALSE(Traced(log, f)) << f;
            if (!c.pixels.empty()) {
                EXPECT_EQ(PixelsOf(s), c.pixels);
            }
            // The title stands in for an expected count of 0, so renaming that case would silently
            // switch its check off.
            if (!c.cells.empty() || c.title == "no cells") {
                ASSERT_EQ(s.GetSprtCount(), static_cast<int>(c.cells.size()));
                for (size_t i = 0; i < c.cells.size(); ++i)
                    EXPECT_TRUE(*s.GetSprtInfo(static_cast<int>(i)) == c.cells[i]) << i;
            }
        } else {
            EXPECT_FALSE(ok);
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(std::string(failure), c.failure);
            EXPECT_TRUE(Traced(log, c.failure)) << log;
        }
    }
}

// What the payload must hold is checked before the picture is made: a header alone must not make
// the reader allocate and clear a picture of 16 MB (2000 x 2000 here) for a payload that cannot
// fill it.
TEST(PxfLoad, PayloadsAreCheckedBeforeThePictureIsMade)
{
    // The header asks for 2000 * 2000 * 4 = 16000000 bytes of pixels, while the file itself holds
    // little more than the payload passed in.
    const auto big = [](uint16_t encoding, std::string payload) {
        PxfFile f = File(2000, 2000, encoding, std::move(payload));
        f.cells.clear();
        return PxfAssemble(f);
    };
    const std::string alpha = Bytes({0x03, 0x80, 0xFF});
    struct Case {
        const char* title;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"encoding 3", big(3, "")},
        {"encoding 0xFFFF", big(0xFFFF, "")},
        {"rlx alpha section past the end", big(1, Le32(100000) + alpha + Le32(0))},
        {"rlx colour section past the end", big(1, RlxPayload(alpha, "").substr(0, 7) + Le32(5000) + "xy")},
        {"png without its signature", big(2, std::string(40, 'P'))},
        {"png of another size", big(2, PythonPng(7, 3, 6, 8, 0))},
        {"png cut in its header", big(2, PythonPng(2000, 2000, 6, 8, 0).substr(0, 20))},
    };
    {
        std::string b = big(0, "");
        b.replace(92, 4, Le32(1000));
        cases.push_back({"raw payload length past the end", b});
        // Files that end inside the RLX sections.
        b = big(1, Le32(3) + alpha);
        // Counted from the payload's start at 96, there are 4 bytes of length and 3 of alpha. Two
        // bytes more leave half of the colour length, and 96 alone leaves just the header. The
        // cuts also remove the table that PxfAssemble wrote behind the payload, so nothing there
        // can be mistaken for a length.
        cases.push_back({"rlx without its colour section", b.substr(0, 96 + 4 + 3)});
        cases.push_back({"rlx colour length cut", b.substr(0, 96 + 4 + 3 + 2)});
        cases.push_back({"rlx without a payload", b.substr(0, 96)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CDIBSprite s;
        const char* failure = nullptr;
        const std::string log = TraceOf([&] { EXPECT_FALSE(s.ReadMemory(c.bytes.data(), c.bytes.size(), &failure)); });
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(std::string(failure), kDecodeError);
        // The trace line of Create shows whether a picture was made, and the null pixel pointer
        // confirms it. The end of the test makes sure that a successful load does leave this line,
        // so its absence here means something.
        EXPECT_FALSE(Traced(log, "CDIBSprite::Create")) << "the picture was made";
        EXPECT_EQ(s.GetPixels(), nullptr);
    }
    // The same header with a payload that fits makes its picture.
    CDIBSprite s;
    const std::string whole = big(0, "");
    const std::string log = TraceOf([&] { EXPECT_TRUE(s.ReadMemory(whole.data(), whole.size())); });
    EXPECT_TRUE(Traced(log, "CDIBSprite::Create"));
}

// Which decoder ran is traced by its name.
TEST(PxfLoad, TracesTheDecoderOfEachEncoding)
{
    const std::vector<uint32_t> picture = PictureOf(5, 4);
    const std::pair<uint16_t, const char*> kinds[] = {
        {0, "CDIBSprite::DecodeNone"}, {1, "CDIBSprite::DecodeRLX"}, {2, "CDIBSprite::DecodePNG"}};
    for (const auto& [encoding, name] : kinds) {
        SCOPED_TRACE(name);
        std::string bytes, error;
        // Here PxfEncode writes the file, so writer and reader have to agree on each encoding, PNG
        // alpha included.
        ASSERT_TRUE(PxfEncode(picture.data(), 5, 4, encoding, {{0, 0, 5, 4, 0, 0}}, 4, bytes, error)) << error;
        CDIBSprite s;
        const std::string log = TraceOf([&] { EXPECT_TRUE(s.ReadMemory(bytes.data(), bytes.size())); });
        EXPECT_TRUE(Traced(log, name));
        EXPECT_EQ(PixelsOf(s), picture);
    }
}

// The writer's three encodings decode to the picture they were given, also where its runs reach
// their longest (65536 equal alphas, 64 equal colours) and every kind of colour run is needed.
TEST(PxfLoad, WriterRoundTripsEveryEncoding)
{
    const int w = 300, h = 230;
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& v = p[static_cast<size_t>(y) * w + x];
            // The first 120 rows are 36000 equal pixels. An alpha repeat holds at most 32768, the
            // low 15 bits plus one, and a colour repeat 64, so both have to be split. In the
            // middle rows each pixel adds 1, 2 and 3 to R, G and B; from x = 255 the product
            // passes 24 bits and the alpha goes from 0x80 to 0x81 within the row.
            if (y < 120)
                v = 0xFF336699;  // one long run
            else if (y < 170)
                v = 0x80000000u | (x * 0x010203u);  // small steps: deltas
            else {
                seed = seed * 1103515245 + 12345;
                v = seed;
            }  // noise: literals
        }
    for (uint16_t encoding : {0, 1, 2}) {
        SCOPED_TRACE(encoding);
        std::string bytes, error;
        ASSERT_TRUE(PxfEncode(p.data(), w, h, encoding, {{0, 0, w, h, 0, 0}, {3, 4, 5, 6, 7, 8}}, 6, bytes, error));
        CDIBSprite s;
        ASSERT_TRUE(s.ReadMemory(bytes.data(), bytes.size()));
        EXPECT_TRUE(PixelsOf(s) == p);
        ASSERT_EQ(s.GetSprtCount(), 2);
        // The second cell has offsets, which only survive because 6 words a cell were asked for.
        EXPECT_TRUE(*s.GetSprtInfo(1) == (SprtInfo{3, 4, 5, 6, 7, 8}));
    }
}

// Read takes the member from a data source, names the sprite first, and traces an open failure.
TEST(PxfLoad, ReadsAMemberOfADataSource)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/PXF"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXF/BG01.PXF", RawFile()));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXF/KIND3.PXF", RawFile([](PxfFile& f) { f.kind = 3; })));
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "PXF", ".PXF"));

    CDIBSprite s;
    // The extension is added and case does not matter, so bg01 finds BG01.PXF; a name that already
    // has its extension opens too, as the last read shows.
    ASSERT_TRUE(s.Read(&join, "bg01"));
    // The name stays as the caller spelled it, not as the file is called.
    EXPECT_STREQ(s.GetName(), "bg01");
    EXPECT_EQ(PixelsOf(s), kRaw);

    CDIBSprite missing;
    std::string log = TraceOf([&] { EXPECT_FALSE(missing.Read(&join, "NONE")); });
    EXPECT_TRUE(Traced(log, kOpenError));
    // The name is set even though nothing was opened, so a failed sprite can still be identified.
    EXPECT_STREQ(missing.GetName(), "NONE");

    CDIBSprite refused;
    log = TraceOf([&] { EXPECT_FALSE(refused.Read(&join, "KIND3")); });
    EXPECT_TRUE(Traced(log, kFormatError));

    // The next member opens: the refused one was closed.
    CDIBSprite again;
    EXPECT_TRUE(again.Read(&join, "BG01.PXF"));

    CDIBSprite longName;
    // Names are kept up to 255 bytes. The read fails, but the cut name is there all the same.
    const std::string name(300, 'n');
    EXPECT_FALSE(longName.Read(&join, name.c_str()));
    EXPECT_EQ(std::string(longName.GetName()), std::string(255, 'n'));
}

// ---------------------------------------------------------------------------------------------
// The sprite itself.

TEST(DIBSprite, CreateGivesOneCellAndCellTablesFollowInitSprtInfo)
{
    CDIBSprite s;
    EXPECT_STREQ(s.GetClassName(), "CDIBSprite");
    // A new sprite has no cells, and asking for one gives null.
    EXPECT_EQ(s.GetSprtCount(), 0);
    EXPECT_EQ(s.GetSprtInfo(0), nullptr);
    ASSERT_TRUE(s.Create(30, 20));
    ASSERT_EQ(s.GetSprtCount(), 1);
    EXPECT_TRUE(*s.GetSprtInfo(0) == (SprtInfo{0, 0, 30, 20, 0, 0}));

    // A refused call does not keep the old table: the cell that Create made is gone afterwards, so
    // a caller cannot fall back on it.
    EXPECT_FALSE(s.InitSprtInfo(5, 3));
    EXPECT_EQ(s.GetSprtCount(), 0);
    EXPECT_EQ(s.GetSprtInfo(0), nullptr);
    EXPECT_FALSE(s.InitSprtInfo(-1, 6));
    // A new table starts with zeroed cells. An index of -1, or one equal to the count, gives null.
    ASSERT_TRUE(s.InitSprtInfo(5, 6));
    EXPECT_EQ(s.GetSprtCount(), 5);
    EXPECT_EQ(s.GetSprtWords(), 6);
    EXPECT_TRUE(*s.GetSprtInfo(4) == (SprtInfo{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.GetSprtInfo(5), nullptr);
    EXPECT_EQ(s.GetSprtInfo(-1), nullptr);

    // Release frees the cells only; the surface goes with the sprite.
    s.Release();
    EXPECT_EQ(s.GetSprtCount(), 0);
    EXPECT_EQ(s.GetWidth(), 30);

    CDIBSprite wide;
    EXPECT_FALSE(wide.Create(40000, 1));
}

TEST(DIBSprite, VertexHelpersUseTheCell)
{
    CDIBSprite s;
    ASSERT_TRUE(s.Create(64, 64));
    ASSERT_TRUE(s.InitSprtInfo(2, 6));
    *s.GetSprtInfo(1) = {10, 20, 8, 4, 0, 0};

    DIBVERTEX v{};
    s.SetVertex(&v, 1, 100, 50, 0x80FFFFFF);
    // Corners run clockwise from the top left and are inclusive, so the far ones lie at start +
    // size - 1: 100 + 8 - 1 = 107 in the destination and 10 + 8 - 1 = 17 in the picture.
    const int16_t pos[4][2] = {{100, 50}, {107, 50}, {107, 53}, {100, 53}};
    const int16_t tex[4][2] = {{10, 20}, {17, 20}, {17, 23}, {10, 23}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.pos[i].x, pos[i][0]);
        EXPECT_EQ(v.pos[i].y, pos[i][1]);
        EXPECT_EQ(v.pos[i].z, 0);
        EXPECT_EQ(v.tex[i].u, tex[i][0]);
        EXPECT_EQ(v.tex[i].v, tex[i][1]);
    }
    EXPECT_EQ(v.color, 0x80FFFFFFu);

    s.SetStretchVertex(&v, 1, -5, 7, 16, 12, 0xFF000000);
    // The size passed in replaces the cell's in the destination: -5 + 16 - 1 = 10 and 7 + 12 - 1 =
    // 18. The texture corners stay those of the cell.
    const int16_t spos[4][2] = {{-5, 7}, {10, 7}, {10, 18}, {-5, 18}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.pos[i].x, spos[i][0]);
        EXPECT_EQ(v.pos[i].y, spos[i][1]);
        EXPECT_EQ(v.tex[i].u, tex[i][0]);
        EXPECT_EQ(v.tex[i].v, tex[i][1]);
    }
    EXPECT_EQ(v.color, 0xFF000000u);
}

// Corners are computed in 64 bits and brought into the 16-bit range of a quad, so that positions
// and sizes from save records and setup files (any 32-bit number) neither overflow nor wrap around
// onto the picture.
TEST(DIBSprite, VertexCornersStayInTheSixteenBitRange)
{
    struct Case {
        int32_t x, y, w, h;
        int16_t x0, y0, x1, y1;  // the destination corners, top-left and bottom-right
    };
    // The far corner is computed from the full 32-bit position and only then limited. In the last
    // case -40000 + 80000 - 1 = 39999 gives 32767; limiting the start to -32768 first would give
    // 47231 and hide such a mistake, but the cases that stay near the range show the plain sums.
    const Case cases[] = {
        {100, 50, 8, 4, 100, 50, 107, 53},
        {INT32_MAX, 280, 100, 40, 32767, 280, 32767, 319},
        {INT32_MIN, INT32_MIN, 1, 1, -32768, -32768, -32768, -32768},
        {30000, -30000, 5000, -5000, 30000, -30000, 32767, -32768},
        {100, 50, INT32_MAX, INT32_MIN, 100, 50, 32767, -32768},
        {-40000, 40000, 80000, -80000, -32768, 32767, 32767, -32768},
    };
    CDIBSprite s;
    ASSERT_TRUE(s.Create(64, 64));
    ASSERT_TRUE(s.InitSprtInfo(2, 4));
    *s.GetSprtInfo(0) = {10, 20, 8, 4, 0, 0};
    *s.GetSprtInfo(1) = {32767, -32768, 32767, -32768, 0, 0};  // a cell at the far corners
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.w) + " " +
                     std::to_string(c.h));
        const auto expectCorners = [&](const DIBVERTEX& v) {
            const int16_t pos[4][2] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(v.pos[i].x, pos[i][0]) << i;
                EXPECT_EQ(v.pos[i].y, pos[i][1]) << i;
            }
        };
        DIBVERTEX v{};
        // The image form: the source rectangle has the same sizes.
        s.CDIBImage::SetVertex(&v, c.x, c.y, c.x, c.y, c.w, c.h, 0xFFFFFFFF);
        expectCorners(v);
        EXPECT_EQ(v.tex[0].u, c.x0);
        EXPECT_EQ(v.tex[2].u, c.x1);
        EXPECT_EQ(v.tex[0].v, c.y0);
        EXPECT_EQ(v.tex[2].v, c.y1);
        s.CDIBImage::SetStretchVertex(&v, c.x, c.y, c.w, c.h, 0xFFFFFFFF);
        expectCorners(v);
        // Without a cell the source is the whole 64 x 64 picture, whose last column is 63.
        EXPECT_EQ(v.tex[2].u, 63);
        s.SetStretchVertex(&v, 0, c.x, c.y, c.w, c.h, 0xFFFFFFFF);
        expectCorners(v);
        // Cell 0 starts at (10, 20) and has 8 x 4 pixels, so its far corner is 10 + 8 - 1 = 17 and
        // 20 + 4 - 1 = 23, whatever the destination was limited to.
        EXPECT_EQ(v.tex[2].u, 17);
        EXPECT_EQ(v.tex[2].v, 23);
    }
    // The far cell's corners: 32767 + 32767 - 1 and -32768 - 32768 - 1 stay at the edges.
    DIBVERTEX v{};
    s.SetStretchVertex(&v, 1, 0, 0, 10, 10, 0xFFFFFFFF);
    EXPECT_EQ(v.tex[0].u, 32767);
    EXPECT_EQ(v.tex[2].u, 32767);
    EXPECT_EQ(v.tex[0].v, -32768);
    EXPECT_EQ(v.tex[2].v, -32768);
    // The destination now passes the 32-bit range as well: INT32_MAX + 32767 - 1 has to be held in
    // 64 bits before it is brought down to 32767.
    s.SetVertex(&v, 1, INT32_MAX, INT32_MIN, 0xFFFFFFFF);
    EXPECT_EQ(v.pos[0].x, 32767);
    EXPECT_EQ(v.pos[2].x, 32767);
    EXPECT_EQ(v.pos[0].y, -32768);
    EXPECT_EQ(v.pos[2].y, -32768);
}

// A cell index outside the table draws nothing, whichever operation takes the quad.
TEST(DIBSprite, AnOutOfRangeCellDrawsNothing)
{
    CDIBSprite s;
    ASSERT_TRUE(s.Create(16, 16));
    s.FillFull(0xFFFF0000);
    CDIBImage dst;
    ASSERT_TRUE(dst.Create(32, 32));
    dst.FillFull(0xFF00FF00);
    // The destination before any drawing. No operation may change it, so one comparison after all
    // of them is enough.
    const std::vector<uint32_t> before(dst.GetPixels(), dst.GetPixels() + 32 * 32);

    // Create left a single cell, so 1 is the first index past the table.
    for (int cell : {1, -1, 1000}) {
        SCOPED_TRACE(cell);
        DIBVERTEX v{};
        s.SetVertex(&v, cell, 0, 0, 0xFFFFFFFF);
        s.Copy(&dst, &v);
        s.BltBlend(&dst, &v);
        s.BltFast(&dst, &v);
        s.StretchBltCopy(&dst, &v, true);
        s.StretchBltBlend(&dst, &v, false);
        s.StretchBltFast(&dst, &v, false);
        s.StretchBltAddBlend(&dst, &v);
        dst.StretchFillBox(&v);
        // The quad is set again by the stretching helper, which has to deal with the bad index on
        // its own.
        s.SetStretchVertex(&v, cell, 0, 0, 32, 32, 0xFFFFFFFF);
        s.StretchBltCopy(&dst, &v, false);
        s.StretchBltBlendShadow(&dst, &v, false);
        EXPECT_TRUE(std::vector<uint32_t>(dst.GetPixels(), dst.GetPixels() + 32 * 32) == before);
    }
    // The same calls with cell 0 do draw.
    DIBVERTEX v{};
    s.SetVertex(&v, 0, 0, 0, 0xFFFFFFFF);
    s.Copy(&dst, &v);
    EXPECT_EQ(dst.GetPixels()[0], 0xFFFF0000u);
}

// A cell that reaches outside its picture draws the part inside: unscaled, what lies outside is
// cut off with its destination; stretched, every texel comes from inside the picture.
TEST(DIBSprite, ACellReachingOutsideDrawsOnlyThePictureInside)
{
    // The blue byte names the pixel: (0, 0) is 1 and (3, 3) is 3 * 16 + 3 + 1 = 52. None is zero
    // and no two are alike, so a pixel drawn from the wrong place shows.
    const auto pixel = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y * 16 + x + 1); };
    std::vector<uint32_t> picture;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.push_back(pixel(x, y));
    PxfFile f = File(4, 4, 0, RawPayload(picture));
    // The first cell runs over the right and bottom edges of the 4 x 4 picture, the second over
    // the left and top, so both sides of the clipping are tried.
    f.cells = {{2, 2, 5, 5, 0, 0}, {-2, -1, 4, 3, 0, 0}};
    const std::string bytes = PxfAssemble(f);
    CDIBSprite s;
    ASSERT_TRUE(s.ReadMemory(bytes.data(), bytes.size()));

    constexpr uint32_t kGround = 0xFF00FF00;
    struct Case {
        int cell;
        int x, y;    // where the cell is drawn
        int ix, iy;  // the part of it inside the picture: its offset in the cell,
        int px, py;  // its first picture pixel
        int w, h;    // and its size
    };
    const Case cases[] = {
        {0, 5, 6, 0, 0, 2, 2, 2, 2},  // cell (2, 2) 5 x 5: columns and rows 2 and 3 inside
        {1, 5, 6, 2, 1, 0, 0, 2, 2},  // cell (-2, -1) 4 x 3: columns 0 and 1, rows 0 and 1 inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        CDIBImage dst;
        ASSERT_TRUE(dst.Create(16, 16));
        dst.FillFull(kGround);
        DIBVERTEX v{};
        s.SetVertex(&v, c.cell, c.x, c.y, 0xFFFFFFFF);
        s.Copy(&dst, &v);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Position within the part that is drawn. Cell 1 is placed at (5, 6) and its
                // inside part begins 2 columns and 1 row into it, so (7, 7) on the destination
                // gives (0, 0) and has to show picture pixel (0, 0).
                const int cx = x - c.x - c.ix, cy = y - c.y - c.iy;
                const bool inside = cx >= 0 && cx < c.w && cy >= 0 && cy < c.h;
                ASSERT_EQ(dst.GetPixels()[y * 16 + x], inside ? pixel(c.px + cx, c.py + cy) : kGround) << x << "," << y;
            }
        }
        s.SetStretchVertex(&v, c.cell, 0, 0, 16, 16, 0xFFFFFFFF);
        // The ground colour is not one of the picture's, so a pixel that the stretch leaves
        // undrawn fails the search below just like one read from outside.
        dst.FillFull(kGround);
        s.StretchBltCopy(&dst, &v, false);
        for (int i = 0; i < 16 * 16; ++i)
            ASSERT_NE(std::find(picture.begin(), picture.end(), dst.GetPixels()[i]), picture.end()) << "pixel " << i;
    }
    // Smoothed, of a picture in one colour: anything read from outside would show. (The filter's
    // weights lose a little, so a channel may come out a few steps below.)
    s.FillFull(0xFF123456);
    // Compares all four channels, alpha included, and allows a difference of up to 4 in each.
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -4 || d > 4) return false;
        }
        return true;
    };
    for (int cell : {0, 1}) {
        CDIBImage dst;
        ASSERT_TRUE(dst.Create(16, 16));
        DIBVERTEX v{};
        s.SetStretchVertex(&v, cell, 0, 0, 16, 16, 0xFFFFFFFF);
        s.StretchBltCopy(&dst, &v, true);
        for (int i = 0; i < 16 * 16; ++i)
            ASSERT_TRUE(near(dst.GetPixels()[i], 0xFF123456u))
                << "cell " << cell << " pixel " << i << " " << std::hex << dst.GetPixels()[i];
    }
}

TEST(DIBSprite, UniqueNamesArePLAndEightHexDigits)
{
    std::set<std::string> names;
    // The sprites are kept alive together, so the 50 names have to differ among sprites that exist
    // at the same time.
    std::vector<std::unique_ptr<CDIBSprite>> live;
    for (int i = 0; i < 50; ++i) {
        live.push_back(std::make_unique<CDIBSprite>());
        live.back()->MakeUniqueName();
        const std::string n = live.back()->GetName();
        ASSERT_EQ(n.size(), 10u);
        EXPECT_EQ(n.substr(0, 2), "PL");
        EXPECT_EQ(n.find_first_not_of("0123456789abcdef", 2), std::string::npos) << n;
        names.insert(n);
    }
    EXPECT_EQ(names.size(), live.size());
    const std::string first = live[0]->GetName();
    // A second call must leave the name as it is, so code that has stored it can go on using it.
    live[0]->MakeUniqueName();
    EXPECT_EQ(first, live[0]->GetName());
}

// ---------------------------------------------------------------------------------------------
// pelorus-data.

using data_tool::Data;
using data_tool::Tool;

// The RGBA bytes, in hex, of a picture of 0xAARRGGBB pixels.
std::string RgbaHex(const std::vector<uint32_t>& p)
{
    std::string s;
    // Eight hex digits and the terminating zero.
    char b[9];
    for (uint32_t v : p) {
        // The alpha is moved from the top of the number to the end. It needs no mask, since the
        // shift of an unsigned value leaves only that byte.
        std::snprintf(b, sizeof b, "%02x%02x%02x%02x", (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24);
        s += b;
    }
    return s;
}

// What the python reader sees in a PNG the tool wrote.
std::string PythonRead(const std::string& png)
{
    test_process::Command cmd;
    cmd.args = {Python(), std::string(PELORUS_SOURCE_DIR) + "/tests/support/png_reader.py", png};
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The reader prints width and height on one line and the pixels as RGBA hex on the next, the
    // same text that Expected builds.
    return r.out;
}

std::string Expected(int w, int h, const std::vector<uint32_t>& p)
{
    return std::to_string(w) + " " + std::to_string(h) + "\n" + RgbaHex(p) + "\n";
}

// pxf-encode refuses a PNG whose header asks for a picture the game does not take, before it
// allocates a pixel: such a file fails with the size, not as a damaged file.
TEST(PelorusDataPxf, RefusesPicturesTooLargeBeforeReadingThem)
{
    struct Case {
        int w, h;
        // False for the size that is allowed: reading it fails as well, but for another reason.
        bool sizeRefused;
    };
    const Case cases[] = {
        {32767, 16383, true}, {4096, 4097, true},  {40000, 1, true},
        {1, 32768, true},     {4096, 4096, false},  // 64 MiB: taken, then found to hold no pixels
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string png = dir.native() + "/big.png";
        ASSERT_EQ(RunPython(dir, {"head", png, std::to_string(c.w), std::to_string(c.h)}).exitCode, 0);
        const std::string bytes = archive_fixture::ReadBytes(png);
        // The signature, IHDR, an IDAT with an empty zlib stream and IEND are 8 + 25 + 20 + 12 =
        // 65 bytes, so nothing but the header can announce the size.
        EXPECT_LT(bytes.size(), 80u);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        std::string error;
        EXPECT_FALSE(PxfReadPng(bytes, pixels, width, height, error));
        // The text about 64 MiB has to appear exactly when the size is the reason, also for 40000
        // x 1 and 1 x 32768, whose sides are too long although they have few pixels.
        EXPECT_EQ(error.find("64 MiB") != std::string::npos, c.sizeRefused) << error;
        if (c.sizeRefused) {
            EXPECT_TRUE(pixels.empty());
            Tool t = Data({"pxf-encode", png, dir.native() + "/x.pxf"});
            EXPECT_EQ(t.code, 1);
            EXPECT_NE(t.err.find(std::to_string(c.w) + "x" + std::to_string(c.h)), std::string::npos) << t.err;
        }
    }
}

// Files of every encoding written by python come out as the picture, alpha kept.
TEST(PelorusDataPxf, DecodesFilesWrittenByAnotherProgram)
{
    for (const char* encoding : {"raw", "rlx", "png"}) {
        SCOPED_TRACE(encoding);
        TempDir dir;
        const std::string pxf = dir.native() + "/in.pxf";
        // The second cell has six numbers, so the script writes both cells with six words and
        // fills up the first with zeros.
        test_process::Result w = RunPython(dir, {"pxf", pxf, encoding, "1", "13", "7", "0,0,13,7", "2,3,4,1,-1,5"});
        ASSERT_EQ(w.exitCode, 0) << w.err;
        Tool d = Data({"pxf-decode", pxf, dir.native() + "/out.png"});
        ASSERT_EQ(d.code, 0) << d.err;
        EXPECT_EQ(PythonRead(dir.native() + "/out.png"), Expected(13, 7, PictureOf(13, 7)));

        Tool info = Data({"pxf-info", pxf});
        ASSERT_EQ(info.code, 0) << info.err;
        // The payload's length is the file's without the 96-byte header, the 8 bytes after the
        // payload, count and words (4), two cells of 12 bytes (24) and the trailing word (4).
        EXPECT_EQ(info.out, "size 13x7\nkind 1\nencoding " + std::string(encoding) + " (" +
                                std::to_string(archive_fixture::ReadBytes(pxf).size() - 96 - 8 - 4 - 24 - 4) +
                                " bytes)\ncells 2 (6 words)\n0: 0 0 13 7 0 0\n1: 2 3 4 1 -1 5\n");
    }
}

// pxf-encode takes any PNG (RGB becomes opaque, palettes expand) and writes what pxf-decode and
// the game read back, with the cells of the cell file.
TEST(PelorusDataPxf, EncodesPngFilesInEveryEncoding)
{
    struct Input {
        const char* title;
        int ctype;
        int interlace;
    };
    for (const Input& in : {Input{"RGBA", 6, 0}, Input{"RGB", 2, 0}, Input{"RGBA interlaced", 6, 1}}) {
        for (const char* encoding : {"raw", "rlx", "png"}) {
            SCOPED_TRACE(std::string(in.title) + " " + encoding);
            TempDir dir;
            const std::string png = dir.native() + "/in.png";
            const std::vector<std::string> make = {
                "png", png, "21", "9", std::to_string(in.ctype), "8", std::to_string(in.interlace)};
            ASSERT_EQ(RunPython(dir, make).exitCode, 0);
            // The cell file mixes four and six numbers a line, has a blank line and ends in CRLF;
            // all of this has to be accepted. One line with offsets is enough to give the whole
            // table six words, and the short line gets offsets of 0.
            archive_fixture::WriteBytes(dir.native() + "/cells.txt", "0 0 21 9\n\n1 2 3 4 5 -6\r\n");
            const std::string pxf = dir.native() + "/out.pxf";
            Tool e = Data({"pxf-encode", png, pxf, "--cells", dir.native() + "/cells.txt", "--encoding", encoding});
            ASSERT_EQ(e.code, 0) << e.err;
            Tool d = Data({"pxf-decode", pxf, dir.native() + "/back.png"});
            ASSERT_EQ(d.code, 0) << d.err;
            std::vector<uint32_t> p = PictureOf(21, 9);
            // An RGB input has no alpha, and the tool makes its pixels opaque before it encodes
            // them.
            if (in.ctype == 2)
                for (uint32_t& v : p) v |= 0xFF000000;
            EXPECT_EQ(PythonRead(dir.native() + "/back.png"), Expected(21, 9, p));

            const std::string bytes = archive_fixture::ReadBytes(pxf);
            CDIBSprite s;
            ASSERT_TRUE(s.ReadMemory(bytes.data(), bytes.size()));
            ASSERT_EQ(s.GetSprtCount(), 2);
            EXPECT_EQ(s.GetSprtWords(), 6);
            EXPECT_TRUE(*s.GetSprtInfo(0) == (SprtInfo{0, 0, 21, 9, 0, 0}));
            EXPECT_TRUE(*s.GetSprtInfo(1) == (SprtInfo{1, 2, 3, 4, 5, -6}));
        }
    }
    // Without a cell file: one 4-word cell of the whole picture.
    TempDir dir;
    const std::string png = dir.native() + "/in.png";
    // Colour type 3 is a palette image, which the tool expands although the game's reader refuses
    // it as a PXF payload.
    ASSERT_EQ(RunPython(dir, {"png", png, "5", "3", "3", "8", "0"}).exitCode, 0);
    Tool e = Data({"pxf-encode", png, dir.native() + "/o.pxf"});
    ASSERT_EQ(e.code, 0) << e.err;
    Tool info = Data({"pxf-info", dir.native() + "/o.pxf"});
    // pxf-info prints six numbers for a 4-word cell too, with the offsets shown as 0.
    EXPECT_EQ(info.out.substr(info.out.find("cells")), "cells 1 (4 words)\n0: 0 0 5 3 0 0\n");
}

TEST(PelorusDataPxf, RefusesMalformedFilesWithTheTracedText)
{
    struct Bad {
        const char* title;
        std::string bytes;
        const char* text;  // UTF-8
    };
    TempDir dir;
    const std::string good = dir.native() + "/good.pxf";
    ASSERT_EQ(RunPython(dir, {"pxf", good, "rlx", "1", "13", "7", "0,0,13,7"}).exitCode, 0);
    const std::string rlx = archive_fixture::ReadBytes(good);
    std::string kind = rlx;
    // Byte 6 is the low byte of the kind, and kind 4 is one of those refused.
    kind[6] = 4;
    std::string words = rlx;
    // Counted from the end: the trailing word (4), one 4-word cell (8) and the two bytes of the
    // words field, whose low byte becomes 5.
    words[words.size() - 4 - 8 - 2] = 5;
    std::string colour = rlx;
    // 24 bytes follow the payload of this file: 8, then count and words (4), one cell (8) and the
    // trailing word (4). Removing 30 therefore also takes the last 6 bytes of the colour section.
    colour.resize(rlx.size() - 4 - 8 - 8 - 10);  // inside the colour section
    const Bad bad[] = {
        {"kind 4", kind,
         "not a PXF picture, or a damaged one (its header, encoding or payload size is wrong) (フォーマットエラー)"},
        {"5 words a cell", words, "the cell table is damaged (スプライト要素数エラー)"},
        {"colour runs cut", colour, "the picture's data cannot be decoded (damaged) (デコード失敗)"},
        {"header only", rlx.substr(0, 40),
         "not a PXF picture, or a damaged one (its header, encoding or payload size is wrong) (フォーマットエラー)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.title);
        const std::string in = dir.native() + "/bad.pxf";
        archive_fixture::WriteBytes(in, b.bytes);
        for (const char* command : {"pxf-decode", "pxf-info"}) {
            // pxf-info takes no output file, but it must fail on the same files with the same
            // text, even where only the pixel data is damaged.
            const bool decode = std::string(command) == "pxf-decode";
            Tool t = decode ? Data({command, in, dir.native() + "/x.png"}) : Data({command, in});
            EXPECT_EQ(t.code, 1);
            EXPECT_EQ(t.err, std::string("pelorus-data ") + command + ": " + in + ": " + b.text + "\n");
        }
    }
    EXPECT_EQ(Data({"pxf-decode", dir.native() + "/none.pxf", dir.native() + "/x.png"}).code, 1);
    // Exit code 2 stands for a wrong command line, here a missing output name and further down an
    // unknown encoding; 1 stands for a file that could not be used.
    Tool usage = Data({"pxf-encode", good});
    EXPECT_EQ(usage.code, 2);
    Tool notPng = Data({"pxf-encode", good, dir.native() + "/x.pxf"});
    EXPECT_EQ(notPng.code, 1);
    archive_fixture::WriteBytes(dir.native() + "/in.png", PythonPng(4, 4, 6, 8, 0));
    // A cell 5 wide in a picture 4 wide. The tool refuses to write it, although the game's reader
    // loads such cells as stored.
    archive_fixture::WriteBytes(dir.native() + "/cells.txt", "0 0 5 4\n");
    Tool outside = Data(
        {"pxf-encode", dir.native() + "/in.png", dir.native() + "/x.pxf", "--cells", dir.native() + "/cells.txt"});
    EXPECT_EQ(outside.code, 1);
    EXPECT_NE(outside.err.find("outside the picture"), std::string::npos) << outside.err;
    Tool encoding = Data({"pxf-encode", dir.native() + "/in.png", dir.native() + "/x.pxf", "--encoding", "jpeg"});
    EXPECT_EQ(encoding.code, 2);
}

}  // namespace
