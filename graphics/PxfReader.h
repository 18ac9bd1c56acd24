#pragma once
// PXF, the container of every picture of the game: one 32-bit picture (raw pixels, RLX run-length
// data or a PNG stream) followed by a table of cells. All numbers little-endian, offsets from the
// start of the file, n the payload length:
//
//   0   4  "PXF " (not tested)          16  4  u32 width * height * 4 (not read)
//   4   2  u16 92 (not read)            20  4  u32 n + 4 (not read)
//   6   2  u16 kind: 2..5 are refused   24  2  u16 encoding: 0 raw, 1 RLX, 2 PNG
//   8   4  u32 0 (not read)             26 66  reserved (zeros)
//  12   2  u16 width                    92  4  u32 n
//  14   2  u16 height                   96  n  payload
//
// After the payload (where its decoder says it ends, which for RLX and PNG is not read from n):
// u32 0, u32 4 + count * words * 2 (neither read), i16 count, i16 words per cell (4 or 6), then the
// cells, words i16 values each: x, y, w, h and with 6 words ox, oy.
//
// Raw: width * height pixels B, G, R, A; the first min(n, width * height * 4) bytes are copied.
// RLX: u32 a, then a bytes of alpha runs: u16 w; bit 15 clear: w & 0x7FFF alpha bytes follow, one
// a pixel; bit 15 set: one byte for (w & 0x7FFF) + 1 pixels. Each pixel becomes its alpha with
// B, G, R zero. Then u32 b and b bytes of colour runs ORed into the pixels below the alpha, each led
// by a byte k, m = k & 0x3F: 00 m triples B, G, R; 01 one triple for m + 1 pixels; 10 m u16 deltas
// from the colour of the pixel before (black at pixel 0), modulo 256: with bit 15 set, +5-bit R, G,
// B at bits 10, 5, 0; with bit 15 clear 4-bit magnitudes at bits 10, 5, 0, subtracted when bit 14,
// 9, 4 is set; 11 is a damaged code: traced, skipped alone. Both sections start at pixel 0; a run
// that would pass the last pixel is cut there.
// PNG: a whole PNG stream of the picture's size, 8-bit RGB with alpha or RGB (then alpha 0).
//
// The reader works on bytes already in memory and never reads outside them: a short or damaged
// buffer fails at the first check it breaks, with the text GetError() gives (the Shift-JIS text
// the sprite records in the trace ring).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/DIBSprite.h"

// The texts of a failed load, as the trace ring records them (Shift-JIS; UTF-8 in the comments).
// "オープンエラー"
inline constexpr char kPxfOpenError[] = "\x83\x49\x81\x5b\x83\x76\x83\x93\x83\x47\x83\x89\x81\x5b";
// "メモリ確保失敗"
inline constexpr char kPxfMemoryError[] = "\x83\x81\x83\x82\x83\x8a\x8a\x6d\x95\xdb\x8e\xb8\x94\x73";
// "フォーマットエラー"
inline constexpr char kPxfFormatError[] = "\x83\x74\x83\x48\x81\x5b\x83\x7d\x83\x62\x83\x67\x83\x47\x83\x89\x81\x5b";
// "イメージ作成失敗"
inline constexpr char kPxfCreateError[] = "\x83\x43\x83\x81\x81\x5b\x83\x57\x8d\xec\x90\xac\x8e\xb8\x94\x73";
// "デコード失敗"
inline constexpr char kPxfDecodeError[] = "\x83\x66\x83\x52\x81\x5b\x83\x68\x8e\xb8\x94\x73";
// "スプライト要素数エラー"
inline constexpr char kPxfCellError[] =
    "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x97\x76\x91\x66\x90\x94\x83\x47\x83\x89\x81\x5b";
// "ＲＧＢ展開に失敗": a damaged colour control code; traced, and decoding goes on.
inline constexpr char kPxfRgbError[] = "\x82\x71\x82\x66\x82\x61\x93\x57\x8a\x4a\x82\xc9\x8e\xb8\x94\x73";

class CPxfReader {
public:
    enum Encoding : uint16_t {
        kEncodingRaw = 0,
        kEncodingRLX = 1,
        kEncodingPNG = 2,
    };

    static constexpr size_t kKindOffset = 6;
    static constexpr size_t kWidthOffset = 12;
    static constexpr size_t kHeightOffset = 14;
    static constexpr size_t kEncodingOffset = 24;
    static constexpr size_t kPayloadSizeOffset = 92;
    static constexpr size_t kPayloadOffset = 96;
    // The largest side: cells and quads address pixels with 16-bit coordinates.
    static constexpr int32_t kMaxSide = 32767;
    // The largest picture, in bytes of pixels (an 800x600 screen takes 1.8 MiB): a header alone must
    // not make the game allocate and clear gigabytes.
    static constexpr int64_t kMaxPictureBytes = int64_t{64} << 20;

    // The bytes stay the caller's and must outlive the reader.
    CPxfReader(const void* data, size_t size);

    // The header. Fails with kPxfFormatError for a buffer shorter than the header and for a kind
    // from 2 to 5, with kPxfCreateError for a width or height of 0 or above kMaxSide, or a picture
    // of more than kMaxPictureBytes.
    bool ReadHeader();
    // What can be known of the payload before the picture is made, so that no picture is allocated
    // for a payload that cannot fill it. Fails with kPxfDecodeError for an unknown encoding, a raw
    // payload length past the end of the buffer, RLX sections (each a length and its bytes) that do
    // not lie inside the buffer, and a PNG payload that does not start with the signature and a
    // header (IHDR) of the picture's size. After ReadHeader.
    bool CheckPayload();
    uint16_t GetKind() const { return m_kind; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint16_t GetEncoding() const { return m_encoding; }
    uint32_t GetPayloadSize() const { return m_payloadSize; }

    // Decodes the payload into the GetWidth() x GetHeight() pixels, which the caller has zero-filled
    // (what a payload does not cover stays so). Fails with kPxfDecodeError for an unknown encoding
    // or a failed decode. After ReadHeader.
    bool Decode(uint32_t* pixels);
    // Where the payload ended, as the decoder found it; after Decode.
    size_t GetPayloadEnd() const { return m_payloadEnd; }

    // The cell table after the payload. Fails with kPxfCellError when the table is cut short, its
    // words per cell are not 4 or 6 or its count is negative, and with kPxfMemoryError. Cells are
    // kept as stored, also those that reach outside the picture (game data has them): drawing reads
    // only pixels inside the picture. After Decode.
    bool ReadCells(std::unique_ptr<SprtInfo[]>& cells, int16_t& count, int16_t& words);

    // The text of the last failure, nullptr when nothing failed.
    const char* GetError() const { return m_error; }

private:
    bool Fail(const char* text);
    bool DecodeNone(uint32_t* pixels);
    bool DecodeRLX(uint32_t* pixels);
    bool DecodePNG(uint32_t* pixels);

    uint16_t U16(size_t offset) const;
    uint32_t U32(size_t offset) const;

    const uint8_t* m_data;
    size_t m_size;
    uint16_t m_kind = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_encoding = 0;
    uint32_t m_payloadSize = 0;
    size_t m_payloadEnd = 0;
    const char* m_error = nullptr;
};
