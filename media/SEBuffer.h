#pragma once
// The sound-effect player. Each effect file of the SE source is decoded once, whole, into a buffer
// of its own (a sound entry); each play of it gets a play slot holding a duplicate of that buffer,
// so one effect may sound several times at once, each with its own position, volume and fade. A
// slot is named by an id from 1 to 256; 0 means failure. Slots are freed by their owner, or by the
// player when they were started with auto-free; entries that no slot refers to are released by a
// sweep every ten seconds, so an effect freed and read again soon after is not decoded again.
//
// Without a device (Initialize given none) Read and PlayAutoFree return 0, Play and IsPlay false
// and the rest do nothing. The player shows no errors: the callers report what fails to load.
//
// Main thread only; there is no thread here.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AudioDevice.h"

class CDSound;
class CFileJoin;

class CSEBuffer {
public:
    static constexpr int kSlots = 256;
    static constexpr int kEntries = 256;
    // Effect names are kept in 32 bytes with their terminator.
    static constexpr size_t kMaxName = 31;

    CSEBuffer();
    virtual ~CSEBuffer();  // Release
    CSEBuffer(const CSEBuffer&) = delete;
    CSEBuffer& operator=(const CSEBuffer&) = delete;

    // Keeps both (neither is owned), empties every entry and slot, mute off, master volume 255.
    // Always true.
    bool Initialize(CDSound* device, CFileJoin* source);
    // Stops and releases every slot's buffer, then every entry's.
    void Release();

    // A free slot prepared for the named effect (decoded now unless an entry holds it already),
    // 1..256; 0 when there is no device, no free slot or entry, or the file is missing, damaged or
    // longer than kMaxName.
    int Read(const char* name);
    // Plays the slot from its start, fading in over fadeInMs (0: at once). False without a device
    // or for an id that holds nothing.
    bool Play(int id, uint32_t fadeInMs, bool loop);
    // Read and play once; the slot frees itself in the first Move after the effect has ended.
    int PlayAutoFree(const char* name, uint32_t fadeInMs);
    // 0 stops at once; else fades out over fadeOutMs and stops. The slot stays playing until the
    // next Move sees its buffer stopped.
    void Stop(int id, uint32_t fadeOutMs);
    // Releases the slot's buffer (silencing it) and empties the slot.
    void Free(int id);

    // False without a device; true for ids of 0 and below (callers that wait on an id test it
    // first); else the slot's playing flag.
    bool IsPlay(int id) const;
    // 0 none, 1 fading in, 2 fading out.
    int GetFadeMode(int id) const;
    bool IsLoop(int id) const;
    // The name of the effect the slot plays, as given to Read; empty for an empty slot.
    const char* GetName(int id) const;

    // The master volume, an index into VolumeTable; each slot sounds at master * level / 255.
    void SetVolume(int index);
    void SetMute(bool mute);
    // Nested: every pause needs its resume. Resuming restores lost buffers (decoding the effects
    // again) and plays on the slots that were playing, from where they stopped.
    void SetPause(bool pause);
    // Once a frame with the frame tick: notices ended effects, runs the fades, sweeps entries.
    void Move(uint32_t ms);
    // Sets every slot's buffer volume from its level.
    void UpdateVolume();
    // Ends the slot's fade at its target in the next Move (the sound commands skip with it).
    void SkipFade(int id);

private:
    struct Entry {
        std::string name;
        int refCount = 0;
        std::unique_ptr<platform::SoundBuffer> buffer;
    };
    struct Slot {
        std::unique_ptr<platform::SoundBuffer> buffer;
        int entry = 0;
        bool autoFree = false;
        int level = 0;  // 0..255, 255 = no fade attenuation
        bool playing = false;
        bool loop = false;
        int fadeMode = 0;
        uint32_t fadeDuration = 0;
        uint32_t fadeElapsed = 0;
        uint32_t pausedStatus = 0;
        bool skipFade = false;
    };

    Slot* SlotOf(int id);
    const Slot* SlotOf(int id) const;
    int32_t SlotVolume(const Slot& slot) const;
    void StartSlot(Slot& slot, uint32_t fadeInMs, bool loop, bool autoFree);
    std::unique_ptr<platform::SoundBuffer> OggDecode(const uint8_t* bytes, uint32_t size);
    bool OggDecodeForLost(const uint8_t* bytes, uint32_t size, platform::SoundBuffer& buffer);

    CDSound* mDevice = nullptr;
    CFileJoin* mSource = nullptr;
    std::array<Entry, kEntries> mEntries;
    std::array<Slot, kSlots> mSlots;
    bool mMute = false;
    int mMaster = 255;
    uint32_t mSweepTimer = 0;
    bool mPaused = false;
    int mPauseCount = 0;
};
