#pragma once
// Little-endian fields of the files and records the game reads and writes, byte by byte (never by
// casting a buffer to a struct).
//
// CLittleEndianReader and CLittleEndianWriter walk one buffer of a known capacity from its start:
// every field is taken at the position, which then moves past it. A field that does not fit in
// what is left is not read (it reads as 0) or not written, and the walker is failed from then on:
// nothing more is read or written, and End() is null. So a record is read or written whole, then
// checked once. Their one-line accessors are not traced: they are steps of the caller's own method.
//
// GetU16 / GetU32 / GetI32 / PutU32 read and write one field where the caller has checked that the
// bytes are there (the scenario reader's command walk, which has bounded each command first).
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

// The position, capacity and failed flag the reader and the writer share; Byte is const uint8_t
// for the reader and uint8_t for the writer.
template <class Byte>
class TByteWalk {
public:
    // data: capacity bytes (none when data is null).
    TByteWalk(Byte* data, size_t capacity) : mData(data), mCapacity(data ? capacity : 0) {}

    // The next size bytes where they lie, or null when fewer are left.
    Byte* Take(size_t size)
    {
        if (mFailed || size > mCapacity - mPosition) {
            mFailed = true;
            return nullptr;
        }
        Byte* p = mData + mPosition;
        mPosition += size;
        return p;
    }
    // Goes on from position, counted from the start; a position past the capacity fails.
    void Seek(size_t position)
    {
        if (position > mCapacity) mFailed = true;
        if (!mFailed) mPosition = position;
    }

    size_t Position() const { return mPosition; }
    size_t Capacity() const { return mCapacity; }
    size_t Remaining() const { return mCapacity - mPosition; }
    bool Failed() const { return mFailed; }
    // Just past the last field; null once a field did not fit.
    Byte* End() const { return mFailed ? nullptr : mData + mPosition; }

private:
    Byte* mData;
    size_t mCapacity;
    size_t mPosition = 0;
    bool mFailed = false;
};

class CLittleEndianReader : public TByteWalk<const uint8_t> {
public:
    using TByteWalk::TByteWalk;

    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? GetU16(p) : 0;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p ? GetU32(p) : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64()
    {
        const uint8_t* p = Take(8);
        return p ? GetU32(p) | static_cast<uint64_t>(GetU32(p + 4)) << 32 : 0;
    }
    // The bits of an IEEE single as they are stored; any value, NaN too.
    float F32() { return std::bit_cast<float>(U32()); }
    // Copies the next size bytes to out; zeros when they are not there.
    void Bytes(void* out, size_t size)
    {
        const uint8_t* p = Take(size);
        if (p) {
            std::memcpy(out, p, size);
        } else if (size) {
            std::memset(out, 0, size);
        }
    }
    void Skip(size_t size) { Take(size); }
};

class CLittleEndianWriter : public TByteWalk<uint8_t> {
public:
    using TByteWalk::TByteWalk;

    void U8(uint8_t v)
    {
        if (uint8_t* p = Take(1)) p[0] = v;
    }
    void U16(uint16_t v)
    {
        if (uint8_t* p = Take(2)) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v)
    {
        if (uint8_t* p = Take(4)) PutU32(p, v);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v)
    {
        if (uint8_t* p = Take(8)) {
            PutU32(p, static_cast<uint32_t>(v));
            PutU32(p + 4, static_cast<uint32_t>(v >> 32));
        }
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Bytes(const void* from, size_t size)
    {
        if (uint8_t* p = Take(size); p && size) std::memcpy(p, from, size);
    }
    void Zeros(size_t size)
    {
        if (uint8_t* p = Take(size); p && size) std::memset(p, 0, size);
    }
};
