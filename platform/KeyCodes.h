#pragma once
// Key codes: one number 1..255 per key or mouse button, the numbering the game's data and key tables
// were written with. Letters are their upper-case ASCII codes ('A'..'Z') and the digits of the main
// keyboard theirs ('0'..'9'); those have no names here.
//
// Both Enter keys are Return; Shift, Control and Menu (Alt) are down when either key of the pair is,
// and the sided codes tell the two apart.
#include <cstdint>

namespace platform::key {

constexpr uint8_t LButton = 0x01;
constexpr uint8_t RButton = 0x02;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t Return = 0x0D;
constexpr uint8_t Shift = 0x10;
constexpr uint8_t Control = 0x11;
constexpr uint8_t Menu = 0x12;
constexpr uint8_t Escape = 0x1B;
constexpr uint8_t Space = 0x20;
constexpr uint8_t Prior = 0x21;  // Page Up
constexpr uint8_t Next = 0x22;   // Page Down
constexpr uint8_t Left = 0x25;
constexpr uint8_t Up = 0x26;
constexpr uint8_t Right = 0x27;
constexpr uint8_t Down = 0x28;
constexpr uint8_t F1 = 0x70;  // F1..F12 are 0x70..0x7B
constexpr uint8_t F12 = 0x7B;
constexpr uint8_t LShift = 0xA0;
constexpr uint8_t RShift = 0xA1;
constexpr uint8_t LControl = 0xA2;
constexpr uint8_t RControl = 0xA3;
constexpr uint8_t LMenu = 0xA4;
constexpr uint8_t RMenu = 0xA5;

constexpr int Count = 256;

}  // namespace platform::key
