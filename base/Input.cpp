#include "base/Input.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "base/LittleEndian.h"
#include "platform/Services.h"

namespace {

namespace key = platform::key;

// The keys the game looks at. Shift is among them for the message window's "Shift held" tests.
constexpr uint8_t kPolledKeys[] = {
    key::LButton, key::RButton, key::Return, key::Escape, key::Control, key::Shift, key::Space, key::Tab,   key::Up,
    key::Down,    key::Left,    key::Right,  key::Prior,  key::Next,    'Z',        'X',        key::LMenu, key::RMenu,
};

constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 100;
constexpr uint32_t kHitMapBytes = CInput::kHitMapWidth * CInput::kHitMapHeight;

bool IsMouseButton(uint8_t code) { return code == key::LButton || code == key::RButton; }

}  // namespace

CInput::CInput() = default;

CInput::~CInput()
{
    AddExecLog("CInput::~CInput");
    Release();
}

bool CInput::Initialize(platform::Window* window, CFileJoin* data)
{
    AddExecLog("CInput::Initialize");
    mWindow = window;
    mData = data;
    mActive = true;
    mActivateTime = platform::Get().clock->NowMs();
    for (int i = 0; i < platform::key::Count; ++i) {
        mKey[i] = KeyState{};
        mPrevKey[i] = KeyState{};
    }
    mWheel = Wheel{};
    mPendingWheel = Wheel{};
    Release();
    platform::InputDevice* device = platform::Get().input.get();
    mSwapButtons = device && device->ButtonsSwapped();
    return true;
}

void CInput::Release()
{
    AddExecLog("CInput::Release");
    for (HitMap& map : mHitMap) {
        map.pixels.reset();
        map.name.clear();
    }
}

void CInput::Clear()
{
    AddExecLog("CInput::Clear");
    for (KeyState& k : mKey) k = KeyState{};
    mWheel = Wheel{};
    mPendingWheel = Wheel{};
}

void CInput::SwapButtons()
{
    std::swap(mKey[key::LButton], mKey[key::RButton]);
    std::swap(mPrevKey[key::LButton], mPrevKey[key::RButton]);
}

void CInput::Poll()
{
    AddExecLog("CInput::Poll");
    platform::Services& services = platform::Get();
    const uint32_t now = services.clock->NowMs();
    // The device is read every frame, dead or not: a scripted device counts its frames by reads.
    platform::InputState state;
    if (services.input) services.input->Read(state);

    if (!mActive || !services.input || now - mActivateTime < kDeadTimeMs) {
        Clear();
        return;
    }

    std::copy(std::begin(mKey), std::end(mKey), mPrevKey);
    // The device reports physical buttons; swapped here, the physical state lands in the
    // logical button below.
    if (mSwapButtons) SwapButtons();

    mKeyboardActive = false;
    for (uint8_t code : kPolledKeys) {
        KeyState& k = mKey[code];
        k.pushed = false;
        k.released = false;
        if (state.down[code]) {
            if (!IsMouseButton(code)) mKeyboardActive = true;
            if (!k.down) {
                k.pressed = true;
                k.repeat = true;
                k.nextRepeat = now + kFirstRepeatMs;
            } else {
                k.pressed = false;
                k.repeat = false;
            }
            k.down = true;
            if (now >= k.nextRepeat) {
                k.repeat = true;
                k.nextRepeat = now + kRepeatMs;
            }
        } else {
            k.down = false;
            k.pressed = false;
            k.repeat = false;
            k.nextRepeat = 0;
        }
    }
    for (uint8_t code : kPolledKeys) {
        KeyState& k = mKey[code];
        k.pushed = k.down && !mPrevKey[code].down;
        k.released = !k.down && mPrevKey[code].down;
    }
    if (mSwapButtons) SwapButtons();

    const int lastX = mMouseX;
    const int lastY = mMouseY;
    mMouseX = state.x;
    mMouseY = state.y;
    // Away from the picture the buttons are up as far as the game can tell. A pointer away from
    // the window counts as away even where the system cannot say where it is.
    if (!platform::InPicture(mMouseX, mMouseY) || !state.pointerInWindow) {
        mKey[key::LButton] = KeyState{};
        mKey[key::RButton] = KeyState{};
    }

    mWheel = mPendingWheel;
    mPendingWheel = Wheel{};

    mMouseActive = mMouseX != lastX || mMouseY != lastY || mWheel.distance != 0;
    for (uint8_t button : {key::LButton, key::RButton}) {
        const KeyState& k = mKey[button];
        const KeyState& p = mPrevKey[button];
        if (k.pressed != p.pressed || k.down != p.down || k.down) mMouseActive = true;
    }

    // Activity of one kind alone changes the mode; both or neither leave it.
    if (mMouseActive && !mKeyboardActive) {
        mInputMode = INPUTMODE_MOUSE;
    } else if (mKeyboardActive && !mMouseActive) {
        mInputMode = INPUTMODE_KEYBOARD;
    }
}

void CInput::OnMouseWheel(uint16_t keys, int16_t distance, platform::Point screenPoint)
{
    AddExecLog("CInput::OnMouseWheel");
    mPendingWheel.keys = keys;
    mPendingWheel.distance = distance;
    mPendingWheel.x = screenPoint.x;
    mPendingWheel.y = screenPoint.y;
}

bool CInput::CheckKey(const KeyTblEntry& entry) const
{
    AddExecLog("CInput::CheckKey");
    const KeyState& k = mKey[entry.key];
    switch (entry.test) {
    case KEYTEST_PRESSED:
        return k.pressed;
    case KEYTEST_DOWN:
        return k.down;
    case KEYTEST_PUSHED:
        return k.pushed;
    case KEYTEST_RELEASED:
        return k.released;
    case KEYTEST_REPEAT:
        return k.repeat;
    default:
        return false;
    }
}

bool CInput::CheckKeyTbl(const KeyTblEntry* table) const
{
    AddExecLog("CInput::CheckKeyTbl");
    if (!table) return false;
    for (; table->key != 0; ++table) {
        if (CheckKey(*table)) return true;
    }
    return false;
}

int CInput::FindHitMap(const std::string& name) const
{
    for (int i = 0; i < kHitMapSlots; ++i) {
        if (mHitMap[i].pixels && mHitMap[i].name == name) return i;
    }
    return -1;
}

bool CInput::IsHitMapLoaded(const char* name) const { return name && FindHitMap(name) >= 0; }

bool CInput::ReadHitMap(const char* name)
{
    AddExecLog("CInput::ReadHitMap");
    if (!name || !*name) return false;
    // Names are told apart in full: a short name field would let two long names share a map.
    const std::string key(name);
    if (FindHitMap(key) >= 0) return true;
    if (!mData || !mData->Open(name)) return false;

    // The length first: the header is only read from a file that can hold the whole picture.
    const uint32_t need = kHitMapPixelOffset + kHitMapBytes;
    std::vector<uint8_t> file;
    bool ok = mData->GetSize() >= need;
    if (ok) {
        file.resize(need);
        ok = mData->Read(file.data(), need) == need;
    }
    mData->Close();
    if (!ok) return false;

    // The bitmap's info header: i32 width at 18, i32 height at 22 (negative: top row first), u16
    // bits per pixel at 28.
    CLittleEndianReader header(file.data(), kHitMapPixelOffset);
    header.Seek(18);
    const int32_t width = header.I32();
    const int32_t height = header.I32();
    header.Seek(28);
    const uint16_t bits = header.U16();
    if (bits != 8 || width != kHitMapWidth || (height != kHitMapHeight && height != -kHitMapHeight)) return false;

    int slot = -1;
    for (int i = 0; i < kHitMapSlots && slot < 0; ++i) {
        if (!mHitMap[i].pixels) slot = i;
    }
    if (slot < 0) return false;

    auto pixels = std::make_unique<uint8_t[]>(kHitMapBytes);
    const uint8_t* src = &file[kHitMapPixelOffset];
    if (height > 0) {
        // Bottom row first in the file.
        for (int y = 0; y < kHitMapHeight; ++y) {
            std::memcpy(&pixels[static_cast<size_t>(y) * kHitMapWidth],
                        src + static_cast<size_t>(kHitMapHeight - 1 - y) * kHitMapWidth, kHitMapWidth);
        }
    } else {
        std::memcpy(pixels.get(), src, kHitMapBytes);
    }
    mHitMap[slot].pixels = std::move(pixels);
    mHitMap[slot].name = key;
    return true;
}

int CInput::GetHitMapNo(const char* name, int x, int y)
{
    AddExecLog("CInput::GetHitMapNo");
    if (!platform::InPicture(x, y)) return -1;
    if (!ReadHitMap(name)) return -1;
    const int slot = FindHitMap(name);
    for (int i = 0; i < kHitMapSlots; ++i) {
        if (i != slot) {
            mHitMap[i].pixels.reset();
            mHitMap[i].name.clear();
        }
    }
    return mHitMap[slot].pixels[static_cast<size_t>(y) * kHitMapWidth + static_cast<size_t>(x)];
}

int CInput::GetHitMapNo(const char* name)
{
    AddExecLog("CInput::GetHitMapNo");
    return GetHitMapNo(name, mMouseX, mMouseY);
}
