#pragma once
// The system sounds the screens and controls ask for: 0 cancel, 1 decide, 2 cursor, each an
// effect read once into the effect player and played from its start on every request. Main
// thread.
#include <array>

class CSEBuffer;

class CSystemSE {
public:
    static constexpr int kCount = 3;

    // Reads the three sounds (a null or empty name leaves its sound out; a name that cannot be read
    // plays nothing) into effects; frees what an earlier Load read.
    void Load(CSEBuffer* effects, const char* const (&names)[kCount]);
    // Frees the three effects.
    void Release();
    // Plays sound index without fade or loop; nothing for an index outside 0..2 or a sound that
    // was not read.
    void PlaySysSE(int index);
    // The effect id of sound index (0: none).
    int GetId(int index) const;

private:
    CSEBuffer* mEffects = nullptr;
    std::array<int, kCount> mIds{};
};
