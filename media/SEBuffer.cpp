/*
 * Plays sound effects through a fixed set of slots, each holding a duplicate of a decoded buffer
 * kept in a table of entries. Read finds or decodes the entry, counts a reference and returns a
 * slot id; Play and Stop act on that id, and Free gives the reference back. Move must be called
 * regularly with the elapsed milliseconds: it advances fades, notices sounds that ended and
 * releases unreferenced entries. Slot and entry stay in step through refCount, so a slot's buffer
 * should be dropped through Free, except when Release clears everything.
 */
#include "media/SEBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "media/DSound.h"
#include "media/MemberBytes.h"
#include "media/OggStream.h"
#include "media/VolumeTable.h"
#include "platform/FileSystem.h"

namespace {

// Sound entries no slot refers to are released once this much time has been counted.
constexpr uint32_t kSweepMs = 10000;

bool SameName(const std::string& a, const char* b) { return platform::CompareNoCase(a, b) == 0; }

// Decodes the whole stream into the whole buffer. A stream shorter than the buffer leaves silence
// after its end; damaged data leaves silence from there and makes the result false.
bool DecodeInto(COggStream& stream, platform::SoundBuffer& buffer)
{
    // Traced as the player's step it is.
    AddExecLogText("CSEBuffer::DecodeInto");
    platform::LockedSpans spans;
    // The lock may return the buffer in two regions, and both are filled in order from the one
    // stream.
    if (buffer.Lock(0, 0, spans, true) != platform::AudioResult::ok) return false;
    bool ok = true;
    for (std::span<uint8_t> region : {spans.first, spans.second}) {
        size_t done = 0;
        while (done < region.size()) {
            // One read may return less than asked for, hence the loop. After an error the stream
            // is not read again: got stays 0, so the rest of this region and all of the next
            // become silence.
            const long got = ok ? stream.Read(region.data() + done, region.size() - done) : 0;
            if (got <= 0) {
                if (got < 0) ok = false;
                std::memset(region.data() + done, 0, region.size() - done);
                break;
            }
            done += static_cast<size_t>(got);
        }
    }
    buffer.Unlock(spans);
    return ok;
}

}  // namespace

CSEBuffer::CSEBuffer() { AddExecLog("CSEBuffer::CSEBuffer"); }

CSEBuffer::~CSEBuffer()
{
    AddExecLog("CSEBuffer::~CSEBuffer");
    Release();
}

bool CSEBuffer::Initialize(CDSound* device, CFileJoin* source)
{
    AddExecLog("CSEBuffer::Initialize");
    // Drops the slots and entries made on the earlier device before mDevice is replaced.
    Release();
    // Without a working device mDevice stays null and the result is still true: Read then returns
    // 0, and Play, Stop, Free and Move do nothing.
    mDevice = device && device->GetDevice() ? device : nullptr;
    mSource = source;
    mMute = false;
    mMaster = 255;
    mSweepTimer = 0;
    mPaused = false;
    mPauseCount = 0;
    return true;
}

void CSEBuffer::Release()
{
    AddExecLog("CSEBuffer::Release");
    for (Slot& slot : mSlots) {
        if (slot.buffer) slot.buffer->Stop();
        slot = Slot{};
    }
    for (Entry& entry : mEntries) entry = Entry{};
}

CSEBuffer::Slot* CSEBuffer::SlotOf(int id)
{
    // Ids are 1-based, which leaves 0 free to mean failure; an id out of range gives null, which
    // callers have to check.
    return id >= 1 && id <= kSlots ? &mSlots[static_cast<size_t>(id - 1)] : nullptr;
}

const CSEBuffer::Slot* CSEBuffer::SlotOf(int id) const
{
    return id >= 1 && id <= kSlots ? &mSlots[static_cast<size_t>(id - 1)] : nullptr;
}

int32_t CSEBuffer::SlotVolume(const Slot& slot) const
{
    if (mMute) return VolumeOf(0);
    // Scales the master index by the slot's fade level: master 128 at level 102 gives 13056 / 255
    // = 51, which VolumeOf turns into the device's volume.
    return VolumeOf(static_cast<int64_t>(mMaster) * slot.level / 255);
}

std::unique_ptr<platform::SoundBuffer> CSEBuffer::OggDecode(const uint8_t* bytes, uint32_t size)
{
    AddExecLog("CSEBuffer::OggDecode");
    COggStream stream;
    if (!stream.Open(bytes, size)) return nullptr;
    const platform::PcmFormat format = stream.Format();
    const int64_t frames = stream.PcmTotal();
    // The buffer is sized before decoding, so a stream whose length is unknown (negative) is
    // refused along with an empty one.
    if (frames <= 0 || format.BlockAlign() == 0) return nullptr;
    const uint64_t total = static_cast<uint64_t>(frames) * format.BlockAlign();
    // The device takes a 32-bit size; the product is formed in 64 bits so that a longer stream is
    // refused and not wrapped.
    if (total > UINT32_MAX) return nullptr;
    std::unique_ptr<platform::SoundBuffer> buffer;
    if (!mDevice->MakeSoundBuffer(buffer, format, static_cast<uint32_t>(total))) return nullptr;
    // Damaged data rejects the whole sound, although the buffer already holds the part that
    // decoded.
    if (!DecodeInto(stream, *buffer)) return nullptr;
    return buffer;
}

bool CSEBuffer::OggDecodeForLost(const uint8_t* bytes, uint32_t size, platform::SoundBuffer& buffer)
{
    AddExecLog("CSEBuffer::OggDecodeForLost");
    COggStream stream;
    if (!stream.Open(bytes, size)) return false;
    // The file is read again from the source; one that changed meanwhile does not fit the buffer.
    if (!(stream.Format() == buffer.Format())) return false;
    return DecodeInto(stream, buffer);
}

int CSEBuffer::Read(const char* name)
{
    AddExecLog("CSEBuffer::Read");
    if (!mDevice || !name || std::strlen(name) > kMaxName) return 0;
    int slotIndex = -1;
    for (int i = 0; i < kSlots && slotIndex < 0; ++i) {
        // A slot is free when it has no buffer. It is looked for first, so that no file is decoded
        // without a slot to play it.
        if (!mSlots[static_cast<size_t>(i)].buffer) slotIndex = i;
    }
    if (slotIndex < 0) return 0;

    int entryIndex = -1;
    for (int i = 0; i < kEntries && entryIndex < 0; ++i) {
        const Entry& e = mEntries[static_cast<size_t>(i)];
        // Only entries that still have a buffer match, and case is ignored. One with no references
        // left is found too, which saves decoding it again until the sweep takes it.
        if (e.buffer && SameName(e.name, name)) entryIndex = i;
    }
    if (entryIndex < 0) {
        for (int i = 0; i < kEntries && entryIndex < 0; ++i) {
            const Entry& e = mEntries[static_cast<size_t>(i)];
            // Both tests are needed: an entry can have lost its buffer while slots still refer to
            // it by index.
            if (!e.buffer && e.refCount <= 0) entryIndex = i;
        }
        if (entryIndex < 0) return 0;
        MemberBytes file;
        if (!ReadMemberBytes(mSource, name, file)) return 0;
        auto buffer = OggDecode(file.bytes.get(), file.size);
        if (!buffer) return 0;
        Entry& e = mEntries[static_cast<size_t>(entryIndex)];
        e.name = name;
        e.refCount = 0;
        // The entry is filled only after reading and decoding have succeeded, so a failure leaves
        // the table unchanged.
        e.buffer = std::move(buffer);
    }

    Entry& entry = mEntries[static_cast<size_t>(entryIndex)];
    // A new entry whose duplicate fails stays unreferenced until the sweep.
    auto dup = mDevice->GetDevice()->DuplicateBuffer(*entry.buffer);
    if (!dup) return 0;
    ++entry.refCount;
    Slot& slot = mSlots[static_cast<size_t>(slotIndex)];
    slot = Slot{};
    slot.buffer = std::move(dup);
    // Free and GetName use this index to reach the entry; the reference counted above keeps it
    // from being swept meanwhile.
    slot.entry = entryIndex;
    return slotIndex + 1;
}

void CSEBuffer::StartSlot(Slot& slot, uint32_t fadeInMs, bool loop, bool autoFree)
{
    AddExecLog("CSEBuffer::StartSlot");
    // Starting a sound that already plays restarts it from the beginning, with its fade state set
    // anew.
    slot.buffer->Stop();
    slot.fadeElapsed = 0;
    if (fadeInMs > 0) {
        slot.fadeMode = 1;
        slot.fadeDuration = fadeInMs;
        slot.level = 0;
    } else {
        slot.fadeMode = 0;
        slot.fadeDuration = 0;
        slot.level = 255;
    }
    slot.playing = true;
    slot.autoFree = autoFree;
    slot.loop = loop;
    // Set before Play, so that a fade-in starts at level 0 and not with a moment of the old
    // volume.
    slot.buffer->SetVolume(SlotVolume(slot));
    slot.buffer->SetCurrentPosition(0);
    if (mPaused) {
        // Started while paused: the resume does not start it either.
        slot.pausedStatus = slot.buffer->GetStatus();
        return;
    }
    slot.buffer->Play(loop);
}

bool CSEBuffer::Play(int id, uint32_t fadeInMs, bool loop)
{
    AddExecLog("CSEBuffer::Play");
    Slot* slot = SlotOf(id);
    if (!mDevice || !slot || !slot->buffer) return false;
    // Passing false for autoFree means that a slot from PlayAutoFree, once played again here,
    // stays until Free.
    StartSlot(*slot, fadeInMs, loop, false);
    return true;
}

int CSEBuffer::PlayAutoFree(const char* name, uint32_t fadeInMs)
{
    AddExecLog("CSEBuffer::PlayAutoFree");
    if (!mDevice) return 0;
    const int id = Read(name);
    if (id <= 0) return 0;
    // Never looped, since the slot is freed when the sound ends. Move does that, after which the
    // id can be given to another sound, so callers should not hold on to it.
    StartSlot(*SlotOf(id), fadeInMs, false, true);
    return id;
}

void CSEBuffer::Stop(int id, uint32_t fadeOutMs)
{
    AddExecLog("CSEBuffer::Stop");
    Slot* slot = SlotOf(id);
    if (!mDevice || !slot) return;
    slot->fadeElapsed = 0;
    if (fadeOutMs > 0) {
        // Only marks the fade: Move lowers the level and calls Stop again with 0 once the time is
        // up.
        slot->fadeMode = 2;
        slot->fadeDuration = fadeOutMs;
        return;
    }
    slot->fadeMode = 0;
    slot->fadeDuration = 0;
    // The slot stays loaded and can be played again. The playing flag is left for Move to clear
    // when it finds the buffer silent.
    if (slot->buffer) slot->buffer->Stop();
}

void CSEBuffer::Free(int id)
{
    AddExecLog("CSEBuffer::Free");
    Slot* slot = SlotOf(id);
    if (!mDevice || !slot || !slot->buffer) return;
    // The entry's own buffer normally stays behind for the next Read of the same name, until a
    // sweep finds it unreferenced.
    slot->buffer.reset();
    Entry& entry = mEntries[static_cast<size_t>(slot->entry)];
    --entry.refCount;
    // An entry that lost its buffer for good goes once nothing refers to it.
    if (!entry.buffer && entry.refCount <= 0) entry = Entry{};
    *slot = Slot{};
}

bool CSEBuffer::IsPlay(int id) const
{
    AddExecLog("CSEBuffer::IsPlay");
    if (!mDevice) return false;
    if (id <= 0) return true;
    const Slot* slot = SlotOf(id);
    // Reads the flag and not the device, so a paused sound still counts as playing, and one that
    // has run out does so until the next Move.
    return slot && slot->playing;
}

int CSEBuffer::GetFadeMode(int id) const
{
    AddExecLog("CSEBuffer::GetFadeMode");
    const Slot* slot = SlotOf(id);
    return slot ? slot->fadeMode : 0;
}

bool CSEBuffer::IsLoop(int id) const
{
    AddExecLog("CSEBuffer::IsLoop");
    const Slot* slot = SlotOf(id);
    return slot && slot->loop;
}

const char* CSEBuffer::GetName(int id) const
{
    AddExecLog("CSEBuffer::GetName");
    const Slot* slot = SlotOf(id);
    if (!slot || !slot->buffer) return "";
    // The pointer is into the entry's string: it holds while the slot keeps its reference, so copy
    // the name if it must outlive Free.
    return mEntries[static_cast<size_t>(slot->entry)].name.c_str();
}

void CSEBuffer::SetVolume(int index)
{
    AddExecLog("CSEBuffer::SetVolume");
    mMaster = index;
    UpdateVolume();
}

void CSEBuffer::SetMute(bool mute)
{
    AddExecLog("CSEBuffer::SetMute");
    mMute = mute;
    UpdateVolume();
}

void CSEBuffer::UpdateVolume()
{
    AddExecLog("CSEBuffer::UpdateVolume");
    for (Slot& slot : mSlots) {
        if (slot.buffer) slot.buffer->SetVolume(SlotVolume(slot));
    }
}

void CSEBuffer::SkipFade(int id)
{
    AddExecLog("CSEBuffer::SkipFade");
    // Only a request: the next Move that finds the slot playing jumps to the end of its fade.
    if (Slot* slot = SlotOf(id)) slot->skipFade = true;
}

void CSEBuffer::SetPause(bool pause)
{
    AddExecLog("CSEBuffer::SetPause");
    if (pause) {
        // Pauses nest: after two pauses the first resume only lowers the count and the second one
        // starts the sounds, so calls must be paired.
        if (++mPauseCount > 1) return;
    } else {
        if (--mPauseCount > 0) return;
    }
    if (mPaused == pause) return;
    mPaused = pause;

    if (pause) {
        for (Slot& slot : mSlots) {
            if (!slot.buffer) continue;
            // Taken before the Stop below, which would clear the playing bit that decides whether
            // the resume restarts this slot.
            slot.pausedStatus = slot.buffer->GetStatus();
            slot.buffer->Stop();
        }
        return;
    }

    // The duplicates share their entry's memory, so decoding an entry again refills its slots.
    for (Entry& entry : mEntries) {
        // Entries are refilled before any slot is played, so that restarted slots find their sound
        // back in the shared memory.
        if (!entry.buffer || !(entry.buffer->GetStatus() & platform::audio_status::bufferLost)) continue;
        entry.buffer->Restore();
        MemberBytes file;
        if (!ReadMemberBytes(mSource, entry.name.c_str(), file)) continue;  // stays restored and silent
        if (!OggDecodeForLost(file.bytes.get(), file.size, *entry.buffer)) {
            // The slots keep their silent duplicates; the entry keeps its name for them until they
            // are freed, but no new read finds it.
            entry.buffer.reset();
            if (entry.refCount <= 0) entry = Entry{};
        }
    }
    for (Slot& slot : mSlots) {
        if (!slot.buffer) continue;
        if (slot.buffer->GetStatus() & platform::audio_status::bufferLost) slot.buffer->Restore();
        // Slots that were silent at the pause stay silent; the others go on from where they
        // stopped, as the position is not reset here.
        if ((slot.pausedStatus & platform::audio_status::playing) && slot.playing) {
            slot.buffer->SetVolume(SlotVolume(slot));
            slot.buffer->Play(slot.loop);
        }
    }
}

void CSEBuffer::Move(uint32_t ms)
{
    AddExecLog("CSEBuffer::Move");
    if (!mDevice || mPaused) return;
    bool fading = false;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = mSlots[static_cast<size_t>(i)];
        if (!slot.buffer) continue;
        if (!(slot.buffer->GetStatus() & platform::audio_status::playing)) {
            slot.playing = false;
            // Free empties the slot, so nothing below may use it in this pass.
            if (slot.autoFree) Free(i + 1);
            continue;
        }
        if (slot.skipFade) {
            // With the elapsed time at its end, the fade code below finishes in this same pass.
            slot.fadeElapsed = slot.fadeDuration;
            slot.skipFade = false;
        }
        const uint64_t duration = std::max<uint32_t>(slot.fadeDuration, 1);
        // Added in 64 bits and capped at the duration, so a large ms can neither wrap nor
        // overshoot.
        const uint32_t next = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t{slot.fadeElapsed} + ms, slot.fadeDuration));
        if (slot.fadeMode == 1) {
            fading = true;
            // The level comes from the time before this step: at 400 of 1000 ms it is 102, and 153
            // for a fade-out. A fade therefore ends on the pass after its time fills up, having
            // reached exactly 255 or 0.
            slot.level = static_cast<int>(std::min<uint64_t>(uint64_t{slot.fadeElapsed} * 255 / duration, 255));
            if (slot.fadeElapsed >= slot.fadeDuration) {
                slot.fadeMode = 0;
            } else {
                slot.fadeElapsed = next;
            }
        } else if (slot.fadeMode == 2) {
            fading = true;
            slot.level = 255 - static_cast<int>(std::min<uint64_t>(uint64_t{slot.fadeElapsed} * 255 / duration, 255));
            if (slot.fadeElapsed >= slot.fadeDuration) {
                // Stops the buffer but keeps the slot; the next pass sees it silent and frees it
                // if it is auto-free.
                Stop(i + 1, 0);
                slot.fadeMode = 0;
            } else {
                slot.fadeElapsed = next;
            }
        }
    }
    // Both fades change levels; the volumes follow once for the whole pass.
    if (fading) UpdateVolume();

    if (mSweepTimer > kSweepMs) {
        for (Entry& entry : mEntries) {
            // Goes by references alone and not by age, so an entry freed just before the sweep is
            // released too. The timer stands still while paused.
            if (entry.refCount <= 0) entry = Entry{};
        }
        mSweepTimer = 0;
    } else {
        mSweepTimer += ms;
    }
}
