/*
 * Reads and writes values at byte offsets in one fixed block of parameters. Integers pass through
 * a bounds check; the sprite name is a text field of fixed size in the same bytes.
 */
#include "scenario/ActionParam.h"

#include <cstring>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"

int32_t ActionParam::GetI32(size_t offset) const
{
    AddExecLog("ActionParam::GetI32");
    // An offset that does not fit reads as 0, while SetI32 ignores the write.
    return offset + 4 <= kSize ? ::GetI32(bytes + offset) : 0;
}

void ActionParam::SetI32(size_t offset, int32_t value)
{
    AddExecLog("ActionParam::SetI32");
    if (offset + 4 <= kSize) PutU32(bytes + offset, static_cast<uint32_t>(value));
}

void ActionParam::SetScrollPoint(int i, int32_t x, int32_t y, int32_t z)
{
    AddExecLog("ActionParam::SetScrollPoint");
    if (i < 0 || i >= kMaxScrollPoints) return;
    // The coordinates lie in three separate arrays of 4-byte values: point 2 is 8 bytes into each.
    SetI32(kScrollX + 4 * static_cast<size_t>(i), x);
    SetI32(kScrollY + 4 * static_cast<size_t>(i), y);
    SetI32(kScrollZ + 4 * static_cast<size_t>(i), z);
}

bool ActionParam::HasRainSpriteEnd() const
{
    AddExecLog("ActionParam::HasRainSpriteEnd");
    return std::memchr(bytes + kRainSprite, 0, kRainSpriteSize) != nullptr;
}

std::string ActionParam::GetRainSprite() const
{
    AddExecLog("ActionParam::GetRainSprite");
    const char* p = reinterpret_cast<const char*>(bytes + kRainSprite);
    // Stops at the field's end when there is no terminator.
    return std::string(p, strnlen(p, kRainSpriteSize));
}

void ActionParam::SetRainSprite(const char* name)
{
    AddExecLog("ActionParam::SetRainSprite");
    std::memset(bytes + kRainSprite, 0, kRainSpriteSize);
    // One byte less than the field, so the cleared last byte remains as terminator.
    if (name != nullptr) std::memcpy(bytes + kRainSprite, name, strnlen(name, kRainSpriteSize - 1));
}
