#pragma once
// CONFIG.SAV, what belongs to the player rather than to one game, in this order (little-endian,
// no check text):
//
//   4000      i32 variables 1000-1999
//   4         u32 N, the read-mark records that follow (at most 1000)
//   N records name field[256] (the name up to its first zero, at most 63 bytes; the rest of the
//             field is ignored on reading and zero on writing), u32 B, B bytes of marks
//   40000     u8 CG flags [group 20][row 100][column 20]
//   400       u8 scene flags [group 20][entry 20]
//   32        the options (ConfigData.h)
//
// so the file is 44436 + the sum of 260 + B bytes. The file is outside input: ParseConfigSave
// walks the records in 64 bits against the bytes left, bounds every B by the largest mark array
// the game makes, and wants the file to end where its fields do. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/ConfigData.h"

inline constexpr size_t kConfigValCount = 1000;
inline constexpr size_t kConfigKidokuMax = 1000;
inline constexpr size_t kConfigNameField = 256;
inline constexpr size_t kConfigRecordFixed = kConfigNameField + 4;
// The file without records.
inline constexpr size_t kConfigFileFixed = 44436;
// The largest mark array a record may hold: the read-marks' own limit (one bit for each message
// number below 2^20, in whole kilobytes plus a spare one).
inline constexpr uint32_t kConfigKidokuBytesMax = 1024 * ((1u << 20) / 8 / 1024 + 1);
// The largest configuration file there can be.
inline constexpr size_t kConfigFileMax = kConfigFileFixed +
                                         kConfigKidokuMax * (kConfigRecordFixed + kConfigKidokuBytesMax);

struct ConfigSaveRecord {
    char name[64] = {};             // at most 63 bytes
    const uint8_t* bits = nullptr;  // size bytes, owned by whoever made the record
    uint32_t size = 0;
};

struct ConfigSave {
    int32_t valList[kConfigValCount] = {};
    std::vector<ConfigSaveRecord> kidoku;  // at most kConfigKidokuMax
    uint8_t cgFlag[20][100][20] = {};
    uint8_t sceneFlag[20][20] = {};
    ConfigData config;  // as stored; the game takes it through ClampConfigData
};

// The file bytes; records beyond kConfigKidokuMax are not written.
std::vector<uint8_t> BuildConfigSave(const ConfigSave& save);

// Decodes data[0..size). The records' bits point into data. False, with the reason in *why (when
// given) and out in an unspecified state, for anything but a whole, consistent file.
bool ParseConfigSave(const uint8_t* data, size_t size, ConfigSave& out, std::string* why);

// The options as the game takes them from a file: speeds and volumes within 0-255, switches 0 or 1
// (anything but 0 is on).
ConfigData ClampConfigData(const ConfigData& stored);
