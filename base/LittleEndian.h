#pragma once
// Little-endian fields of the files the game reads and writes, byte by byte (never by casting a
// buffer to a struct). The Get and Put functions expect the caller to have checked that the bytes
// are there; LEWriter and LEReader check it themselves.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

inline void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Records written and read field by field within a bound. A field that does not fit fails the
// writer or reader for good: nothing more is written or read, every later call answers false and a
// reader hands out zeros, so a caller can read a whole record and test Ok() once at its end.
class LEWriter {
public:
    LEWriter(uint8_t* data, size_t capacity) : mData(data), mCapacity(data != nullptr ? capacity : 0) {}

    bool U8(uint8_t v)
    {
        uint8_t* p = Take(1);
        if (p != nullptr) p[0] = v;
        return p != nullptr;
    }
    bool U32(uint32_t v)
    {
        uint8_t* p = Take(4);
        if (p != nullptr) PutU32(p, v);
        return p != nullptr;
    }
    bool I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    bool F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    bool Bytes(const void* src, size_t n)
    {
        uint8_t* p = Take(n);
        if (p != nullptr && n != 0) std::memcpy(p, src, n);
        return p != nullptr;
    }
    bool Zeros(size_t n)
    {
        uint8_t* p = Take(n);
        if (p != nullptr && n != 0) std::memset(p, 0, n);
        return p != nullptr;
    }
    // For a record that another writer fills in place: Cursor() and Remaining() bound it, and
    // Advance(n) steps over the n bytes it wrote.
    uint8_t* Cursor() const { return mOk && mData != nullptr ? mData + mPos : nullptr; }
    bool Advance(size_t n) { return Take(n) != nullptr; }
    // Marks the record as failed (another writer refused it).
    void Fail() { mOk = false; }

    bool Ok() const { return mOk; }
    size_t Position() const { return mPos; }
    size_t Remaining() const { return mOk ? mCapacity - mPos : 0; }

private:
    uint8_t* Take(size_t n)
    {
        if (!mOk || n > mCapacity - mPos) {
            mOk = false;
            return nullptr;
        }
        uint8_t* p = mData + mPos;
        mPos += n;
        return p;
    }

    uint8_t* mData;
    size_t mCapacity;
    size_t mPos = 0;
    bool mOk = true;
};

class LEReader {
public:
    LEReader(const uint8_t* data, size_t size) : mData(data), mSize(data != nullptr ? size : 0) {}

    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        return p != nullptr ? p[0] : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p != nullptr ? GetU32(p) : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    // n bytes into dst; zeros when they are not there.
    bool Bytes(void* dst, size_t n)
    {
        const uint8_t* p = Take(n);
        if (n != 0) {
            if (p != nullptr) {
                std::memcpy(dst, p, n);
            } else {
                std::memset(dst, 0, n);
            }
        }
        return p != nullptr;
    }
    // For a record that another reader takes in place: Cursor() and Remaining() bound it, and
    // Advance(n) steps over the n bytes it read.
    const uint8_t* Cursor() const { return mOk && mData != nullptr ? mData + mPos : nullptr; }
    bool Advance(size_t n) { return Take(n) != nullptr; }
    // Marks the record as damaged (a field's value is out of its range).
    void Fail() { mOk = false; }

    bool Ok() const { return mOk; }
    size_t Position() const { return mPos; }
    size_t Remaining() const { return mOk ? mSize - mPos : 0; }

private:
    const uint8_t* Take(size_t n)
    {
        if (!mOk || n > mSize - mPos) {
            mOk = false;
            return nullptr;
        }
        const uint8_t* p = mData + mPos;
        mPos += n;
        return p;
    }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mOk = true;
};
