#pragma once
// The player's options. Kept in CONFIG.SAV as its last 32 bytes in exactly this layout (little-endian,
// padding written as zero), read and written field by field with StoreConfigData/LoadConfigData.
// Volumes and speeds are 0-255; every volume is an index into the sound device's volume table.
#include <cstddef>
#include <cstdint>

struct ConfigData {
    uint8_t fullScreen = 0;    // offset 0: 1 = play full screen; 1-3 padding
    int32_t skipReadOnly = 0;  // offset 4: 1 = skipping stops at text not read yet; 0 = skip all
    int32_t textSpeed = 0;     // offset 8: text typing speed
    int32_t autoSpeed = 0;     // offset 12: auto-advance speed
    uint8_t bgmOn = 0;         // offset 16: music on
    uint8_t seOn = 0;          // offset 17: sound effects on
    uint8_t voiceOn = 0;       // offset 18: voices on; 19 padding
    int32_t bgmVolume = 0;     // offset 20
    int32_t seVolume = 0;      // offset 24
    int32_t voiceVolume = 0;   // offset 28
};

inline constexpr size_t kConfigDataSize = 32;

// The options of a player without a configuration file.
inline ConfigData ConfigDataDefaults()
{
    ConfigData config;
    config.fullScreen = 0;
    config.skipReadOnly = 1;
    config.textSpeed = 128;
    config.autoSpeed = 128;
    config.bgmOn = 1;
    config.seOn = 1;
    config.voiceOn = 1;
    config.bgmVolume = 128;
    config.seVolume = 128;
    config.voiceVolume = 128;
    return config;
}

// The 32-byte file form of the options.
inline void StoreConfigData(const ConfigData& config, uint8_t* out)
{
    const auto put = [out](size_t offset, int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    for (size_t i = 0; i < kConfigDataSize; ++i) out[i] = 0;
    out[0] = config.fullScreen;
    put(4, config.skipReadOnly);
    put(8, config.textSpeed);
    put(12, config.autoSpeed);
    out[16] = config.bgmOn;
    out[17] = config.seOn;
    out[18] = config.voiceOn;
    put(20, config.bgmVolume);
    put(24, config.seVolume);
    put(28, config.voiceVolume);
}

inline ConfigData LoadConfigData(const uint8_t* in)
{
    const auto get = [in](size_t offset) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[offset + i]) << (8 * i);
        return static_cast<int32_t>(v);
    };
    ConfigData config;
    config.fullScreen = in[0];
    config.skipReadOnly = get(4);
    config.textSpeed = get(8);
    config.autoSpeed = get(12);
    config.bgmOn = in[16];
    config.seOn = in[17];
    config.voiceOn = in[18];
    config.bgmVolume = get(20);
    config.seVolume = get(24);
    config.voiceVolume = get(28);
    return config;
}
