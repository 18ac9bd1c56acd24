/*
 * Turns a SaveSlot into the bytes of a slot file and back. BuildSaveSlot and ParseSaveSlot go
 * through the same fields in the same order, one with FieldWriter and the other with FieldReader,
 * so a field added to one has to be added to the other and to the size constants. Neither helper
 * checks bounds: the builder sizes its buffer beforehand, and the parser proves the file's length
 * before it reads the fields in turn. The work block comes last and passes through SnrScramble
 * with the same key in both directions. SaveSignature supplies the check text that ties a file to
 * one game.
 */
#include "scenario/SaveSlotFile.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "base/MD5.h"
#include "base/NameStaysInSource.h"
#include "platform/Encoding.h"
#include "scenario/SnrKeyStream.h"

#ifndef PELORUS_SAVE_SUFFIX
#error "PELORUS_SAVE_SUFFIX must be defined by the build (scenario/CMakeLists.txt)"
#endif

namespace {

// These offsets serve the fields the parser needs before it can walk the rest. They are fixed
// because the thumbnail, the first part of varying length, comes after them.
constexpr size_t kHeaderSizeOffset = 32;
constexpr size_t kSubTitleOffset = 36;
constexpr size_t kThumbBytesOffset = 100;
constexpr size_t kThumbPixelsOffset = 112;  // every later offset adds T
// The size in the file: 32 bytes of name and one byte for each of the two flags.
constexpr size_t kEffectRecordSize = 34;
constexpr size_t kEffectNameSize = sizeof(SaveSlotEffect::name);
constexpr size_t kListBytes = SaveSlot::kListCount * SaveSlot::kNameSize;

// Writes fields one after another into a buffer sized beforehand.
class FieldWriter {
public:
    // The writer knows no end, so out must have room for everything that will be written.
    explicit FieldWriter(uint8_t* out) : mOut(out) {}
    void U32(uint32_t v)
    {
        PutU32(mOut, v);
        mOut += 4;
    }
    void U8(uint8_t v) { *mOut++ = v; }
    // The text up to its terminator, at most size - 1 bytes, then zeros to the field's end.
    void Text(const char* text, size_t size)
    {
        // The bound of size - 1 cuts a text that has no terminator: 64 filled bytes are written as
        // 63 and a zero.
        const size_t n = strnlen(text, size - 1);
        std::memcpy(mOut, text, n);
        std::memset(mOut + n, 0, size - n);
        mOut += size;
    }
    void Bytes(const void* data, size_t n)
    {
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (n > 0) std::memcpy(mOut, data, n);
        mOut += n;
    }
    uint8_t* At() const { return mOut; }

private:
    uint8_t* mOut;
};

// Reads fields of a buffer whose size the caller has checked.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* in) : mIn(in) {}
    uint32_t U32()
    {
        const uint32_t v = GetU32(mIn);
        mIn += 4;
        return v;
    }
    uint8_t U8() { return *mIn++; }
    // A field of size bytes into out[size]: the text up to its first zero, at most size - 1 bytes;
    // whatever follows in the field is dropped, and out ends in zeros.
    void Text(char* out, size_t size)
    {
        const size_t n = strnlen(reinterpret_cast<const char*>(mIn), size - 1);
        std::memcpy(out, mIn, n);
        std::memset(out + n, 0, size - n);
        mIn += size;
    }
    void Skip(size_t n) { mIn += n; }

private:
    const uint8_t* mIn;
};

// Folds a to z only and takes no notice of the locale; digits pass unchanged, so "9f" and "9F"
// compare equal.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Returns false so that a refusal is a single return statement; why may be null.
bool Fail(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
    return false;
}

// The bytes come from the file and need not be valid Shift-JIS, hence the lossy conversion for the
// message.
std::string Quoted(const char* sjis) { return "\"" + platform::SjisToUtf8Lossy(sjis) + "\""; }

}  // namespace

const char* SaveSignature()
{
    AddExecLog("SaveSignature");
    // Worked out on the first call and then kept, so the returned pointer stays valid for later
    // callers. A change to the key or the suffix changes the text, and slot files made before it
    // are then refused.
    static const std::string signature = [] {
        // A suffix that has no Shift-JIS form is digested as its raw bytes instead of failing.
        std::optional<std::string> suffix = platform::Utf8ToSjis(PELORUS_SAVE_SUFFIX);
        const std::string text = std::string(SnrGameKey()) + (suffix ? *suffix : std::string(PELORUS_SAVE_SUFFIX));
        CMD5 md5;
        md5.setPlainText(text.c_str());
        return std::string(md5.getMD5Digest());
    }();
    return signature.c_str();
}

std::vector<uint8_t> BuildSaveSlot(const SaveSlot& slot, const char* signature, const char* key)
{
    AddExecLog("BuildSaveSlot");
    // All three conditions must hold, or the size fields are written as 0 and the pixels are left
    // out, which keeps the fields consistent for the parser.
    const bool thumb = slot.thumbWidth == kSaveThumbWidth && slot.thumbHeight == kSaveThumbHeight &&
                       slot.thumbnail.size() == static_cast<size_t>(kSaveThumbWidth) * kSaveThumbHeight;
    const uint32_t thumbBytes = thumb ? kSaveThumbBytes : 0;
    // A longer work block is cut to the limit without an error, since the parser refuses anything
    // above it.
    const size_t workSize = slot.work.size() < kSaveWorkMax ? slot.work.size() : kSaveWorkMax;

    // The exact final size: with a thumbnail and 1000 work bytes it is 78678 + 76800 + 1000 =
    // 156478. The parser demands the same sum.
    std::vector<uint8_t> file(kSaveFileFixed + thumbBytes + workSize);
    FieldWriter w(file.data());
    // A signature shorter than 32 characters is filled up with zeros; the field itself has no
    // terminator.
    char check[kSaveSignatureSize] = {};
    std::memcpy(check, signature, strnlen(signature, kSaveSignatureSize));
    w.Bytes(check, sizeof check);
    w.U32(kSaveHeaderFixed + thumbBytes);
    w.Text(slot.subTitle, sizeof slot.subTitle);
    w.U32(thumbBytes);
    w.U32(thumb ? kSaveThumbWidth : 0);
    w.U32(thumb ? kSaveThumbHeight : 0);
    if (thumb) {
        // Low byte first, a pixel 0xAARRGGBB lands in the file as B, G, R, A.
        for (uint32_t pixel : slot.thumbnail) w.U32(pixel);
    }
    for (int32_t v : slot.valList) w.U32(static_cast<uint32_t>(v));
    w.Text(slot.snrName, sizeof slot.snrName);
    for (const char* text : slot.strList) w.Text(text, SaveSlot::kNameSize);
    for (const char* name : slot.imageName) w.Text(name, SaveSlot::kNameSize);
    for (const char* name : slot.bgmList) w.Text(name, SaveSlot::kNameSize);
    w.Text(slot.musicName, sizeof slot.musicName);
    w.U8(slot.musicPlaying ? 1 : 0);
    w.U8(slot.musicLoop ? 1 : 0);
    for (const SaveSlotEffect& effect : slot.effects) {
        w.Text(effect.name, kEffectNameSize);
        // A record without a name is all zero.
        w.U8(effect.name[0] != '\0' && effect.playing ? 1 : 0);
        w.U8(effect.name[0] != '\0' && effect.loop ? 1 : 0);
    }
    for (const char* name : slot.voiceList) w.Text(name, SaveSlot::kNameSize);
    w.U32(static_cast<uint32_t>(workSize));
    // The address is taken before Bytes moves past the block, because the scrambling then works in
    // place on the file's copy.
    uint8_t* work = w.At();
    w.Bytes(slot.work.data(), workSize);
    SnrScramble(work, workSize, key);
    return file;
}

bool ParseSaveSlot(const uint8_t* data, size_t size, const char* signature, const char* key, SaveSlot& out,
                   std::string* why)
{
    AddExecLog("ParseSaveSlot");
    // 112 bytes reach to the end of the height field, so the fixed-offset reads below stay inside
    // the data.
    if (size < kThumbPixelsOffset) {
        return Fail(why, "the file is " + std::to_string(size) + " bytes, shorter than a slot file's header");
    }
    for (size_t i = 0; i < kSaveSignatureSize; ++i) {
        if (FoldAscii(static_cast<char>(data[i])) != FoldAscii(signature[i])) {
            return Fail(why, "the check text is not this game's (another game's save, or no save at all)");
        }
    }
    const uint32_t headerSize = GetU32(data + kHeaderSizeOffset);
    const uint32_t thumbBytes = GetU32(data + kThumbBytesOffset);
    const uint32_t width = GetU32(data + kThumbBytesOffset + 4);
    const uint32_t height = GetU32(data + kThumbBytesOffset + 8);
    const uint64_t product = static_cast<uint64_t>(width) * height * 4;
    if (product != thumbBytes) {
        return Fail(why, "the thumbnail's byte count " + std::to_string(thumbBytes) + " is not " +
                             std::to_string(width) + " x " + std::to_string(height) + " x 4");
    }
    // Past this test thumbBytes is either 0 or 76800, which keeps the sums below small.
    if (thumbBytes != 0 &&
        (width != static_cast<uint32_t>(kSaveThumbWidth) || height != static_cast<uint32_t>(kSaveThumbHeight))) {
        return Fail(why, "the thumbnail is " + std::to_string(width) + " x " + std::to_string(height) +
                             " (a thumbnail is 160 x 120)");
    }
    if (headerSize != kSaveHeaderFixed + thumbBytes) {
        return Fail(why, "the header size " + std::to_string(headerSize) + " is not " +
                             std::to_string(kSaveHeaderFixed + thumbBytes));
    }
    // Where the work block begins: 78678 without a thumbnail, 155478 with one.
    const size_t workAt = kSaveFileFixed + thumbBytes;
    // This has to come before the work size is read, as that field is the last four bytes before
    // workAt.
    if (size < workAt) {
        return Fail(why, "the file is " + std::to_string(size) + " bytes and ends inside its header of " +
                             std::to_string(workAt) + " bytes");
    }
    const uint32_t workSize = GetU32(data + workAt - 4);
    if (workSize > kSaveWorkMax) {
        return Fail(why, "the work block of " + std::to_string(workSize) + " bytes is larger than 1 MiB");
    }
    // Equality refuses trailing bytes as well as a cut file, and it proves every length the reader
    // below depends on.
    if (size != workAt + workSize) {
        return Fail(why, "the file is " + std::to_string(size) + " bytes, its fields make " +
                             std::to_string(workAt + workSize));
    }

    FieldReader r(data + kSubTitleOffset);
    r.Text(out.subTitle, sizeof out.subTitle);
    // Passes over the thumbnail's byte count, width and height, three fields of 4 bytes already
    // read above.
    r.Skip(12);
    out.thumbWidth = static_cast<int32_t>(width);
    out.thumbHeight = static_cast<int32_t>(height);
    out.thumbnail.resize(thumbBytes / 4);
    for (uint32_t& pixel : out.thumbnail) pixel = r.U32();
    for (int32_t& v : out.valList) v = static_cast<int32_t>(r.U32());
    r.Text(out.snrName, sizeof out.snrName);
    for (char* text : out.strList) r.Text(text, SaveSlot::kNameSize);
    for (char* name : out.imageName) r.Text(name, SaveSlot::kNameSize);
    for (char* name : out.bgmList) r.Text(name, SaveSlot::kNameSize);
    r.Text(out.musicName, sizeof out.musicName);
    // Any byte other than 0 counts as true, though the builder writes only 0 or 1.
    out.musicPlaying = r.U8() != 0;
    out.musicLoop = r.U8() != 0;
    for (SaveSlotEffect& effect : out.effects) {
        r.Text(effect.name, kEffectNameSize);
        effect.playing = r.U8() != 0;
        effect.loop = r.U8() != 0;
    }
    for (char* name : out.voiceList) r.Text(name, SaveSlot::kNameSize);
    // The sum is 112 + 4000 + 256 + 65536 + 64 + 2 + 8704 + 4 = 78678. A list or record size
    // changed without kSaveFileFixed stops the build here.
    static_assert(kThumbPixelsOffset + 4000 + 256 + 4 * kListBytes + 64 + 2 + 256 * kEffectRecordSize + 4 ==
                  kSaveFileFixed);

    // Names go to the data sources, which refuse these too; a slot file naming one is forged.
    const char* names[1 + 3 * SaveSlot::kListCount + 1 + SaveSlot::kListCount];
    // The array has exactly the 1026 places filled below, so a further list of names must enlarge
    // it. The subtitle and string variables are not collected and may hold any text.
    size_t count = 0;
    names[count++] = out.snrName;
    for (const char* name : out.imageName) names[count++] = name;
    for (const char* name : out.bgmList) names[count++] = name;
    for (const char* name : out.voiceList) names[count++] = name;
    names[count++] = out.musicName;
    for (const SaveSlotEffect& effect : out.effects) names[count++] = effect.name;
    for (size_t i = 0; i < count; ++i) {
        // Unused places arrive as empty names, so NameStaysInSource has to accept an empty string.
        if (!NameStaysInSource(names[i])) return Fail(why, "the name " + Quoted(names[i]) + " leaves its data source");
    }

    out.work.assign(data + workAt, data + workAt + workSize);
    // The same call that scrambled the block restores it. It works on the copy in out.work, as the
    // caller's data is const.
    SnrScramble(out.work.data(), out.work.size(), key);
    return true;
}
