/*
 * Turns a ConfigSave into one flat byte buffer and back, and brings stored options into their
 * ranges. BuildConfigSave measures the buffer first and then fills it through one advancing
 * pointer; ParseConfigSave walks the same fields in the same order, so a layout change must be
 * made in both. Parsed records borrow their marks from the input buffer, which has to outlive
 * them. Neither direction corrects the options: ClampConfigData is a separate step for the caller.
 */
#include "scenario/ConfigSaveFile.h"

#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"

namespace {

constexpr size_t kValBytes = kConfigValCount * 4;
constexpr size_t kFlagBytes = sizeof(ConfigSave::cgFlag) + sizeof(ConfigSave::sceneFlag) + kConfigDataSize;
// 4000 + 4 + 40432 = 44436: resizing an array in ConfigSave without changing the file size
// constant stops the build here.
static_assert(kValBytes + 4 + kFlagBytes == kConfigFileFixed);

// Returns false whatever happens, so that a failing check can store its reason and leave in a
// single return statement.
bool Fail(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

std::vector<uint8_t> BuildConfigSave(const ConfigSave& save)
{
    AddExecLog("BuildConfigSave");
    const size_t count = std::min(save.kidoku.size(), kConfigKidokuMax);
    // This sum has to agree with the steps of p below, since the writes are not checked against
    // the end of the vector.
    size_t total = kConfigFileFixed;
    for (size_t i = 0; i < count; ++i) total += kConfigRecordFixed + save.kidoku[i].size;

    std::vector<uint8_t> file(total);
    uint8_t* p = file.data();
    for (int32_t v : save.valList) {
        PutU32(p, static_cast<uint32_t>(v));
        p += 4;
    }
    PutU32(p, static_cast<uint32_t>(count));
    p += 4;
    for (size_t i = 0; i < count; ++i) {
        const ConfigSaveRecord& record = save.kidoku[i];
        // The vector is zero already: the field after the name stays zero.
        std::memcpy(p, record.name, strnlen(record.name, sizeof record.name - 1));
        p += kConfigNameField;
        PutU32(p, record.size);
        p += 4;
        if (record.size > 0) std::memcpy(p, record.bits, record.size);
        p += record.size;
    }
    std::memcpy(p, save.cgFlag, sizeof save.cgFlag);
    p += sizeof save.cgFlag;
    std::memcpy(p, save.sceneFlag, sizeof save.sceneFlag);
    p += sizeof save.sceneFlag;
    StoreConfigData(save.config, p);
    return file;
}

// Works through out in place, so a failure part-way leaves earlier fields already overwritten.
bool ParseConfigSave(const uint8_t* data, size_t size, ConfigSave& out, std::string* why)
{
    AddExecLog("ParseConfigSave");
    // This one check covers the 4004 bytes of variables and count, which are then read without
    // further tests.
    if (size < kValBytes + 4) {
        return Fail(why, "the file is " + std::to_string(size) + " bytes, shorter than its variables and count");
    }
    const uint8_t* p = data;
    for (int32_t& v : out.valList) {
        v = GetI32(p);
        p += 4;
    }
    const uint32_t count = GetU32(p);
    p += 4;
    if (count > kConfigKidokuMax) {
        return Fail(why, "it counts " + std::to_string(count) + " read-mark records, more than 1000");
    }

    out.kidoku.clear();
    out.kidoku.reserve(count);
    // From here left is lowered with each step of p, so it is the number of bytes from p to the
    // end of data.
    uint64_t left = static_cast<uint64_t>(size) - static_cast<uint64_t>(p - data);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string which = "read-mark record " + std::to_string(i);
        if (left < kConfigRecordFixed) return Fail(why, "the file ends inside " + which);
        ConfigSaveRecord record;
        // Stopping at 63 bytes keeps the last byte of the zeroed 64-byte name as its terminator,
        // even when the field has no zero.
        const size_t n = strnlen(reinterpret_cast<const char*>(p), sizeof record.name - 1);
        std::memcpy(record.name, p, n);
        record.size = GetU32(p + kConfigNameField);
        p += kConfigRecordFixed;
        left -= kConfigRecordFixed;
        if (record.size > kConfigKidokuBytesMax) {
            return Fail(why, which + " holds " + std::to_string(record.size) + " bytes, more than the " +
                                 std::to_string(kConfigKidokuBytesMax) + " read-marks can have");
        }
        // left no longer includes the record's own 260 bytes, so B is compared with what really
        // follows it. The test must come before p moves, or bits could reach past data.
        if (record.size > left) {
            return Fail(why, which + " holds " + std::to_string(record.size) + " bytes, but the file has " +
                                 std::to_string(left) + " left");
        }
        record.bits = p;
        p += record.size;
        left -= record.size;
        out.kidoku.push_back(record);
    }
    // An exact match is required: a surplus byte is refused just like a missing one, and the
    // fixed-size copies below rely on it.
    if (left != kFlagBytes) {
        return Fail(why, "after the read-marks the file has " + std::to_string(left) +
                             " bytes, the flags and options are " + std::to_string(kFlagBytes));
    }
    std::memcpy(out.cgFlag, p, sizeof out.cgFlag);
    p += sizeof out.cgFlag;
    std::memcpy(out.sceneFlag, p, sizeof out.sceneFlag);
    p += sizeof out.sceneFlag;
    out.config = LoadConfigData(p);
    return true;
}

ConfigData ClampConfigData(const ConfigData& stored)
{
    AddExecLog("ClampConfigData");
    const auto level = [](int32_t v) { return std::clamp(v, 0, 255); };
    // The result takes the type of its argument, so the same lambda serves the uint8_t switches
    // and the int32_t skipReadOnly; a stored 7 becomes 1.
    const auto flag = [](auto v) { return static_cast<decltype(v)>(v != 0 ? 1 : 0); };
    ConfigData config;
    config.fullScreen = flag(stored.fullScreen);
    config.skipReadOnly = flag(stored.skipReadOnly);
    config.textSpeed = level(stored.textSpeed);
    config.autoSpeed = level(stored.autoSpeed);
    config.bgmOn = flag(stored.bgmOn);
    config.seOn = flag(stored.seOn);
    config.voiceOn = flag(stored.voiceOn);
    config.bgmVolume = level(stored.bgmVolume);
    config.seVolume = level(stored.seVolume);
    config.voiceVolume = level(stored.voiceVolume);
    return config;
}
