// Keys: what a terminal sends for a key press, turned into the key events a
// PC keyboard reports (character, scan code, modifier state), and the key
// code that programs see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarn {

// Control-key state bits of a key event.
enum ControlKeyState : uint32_t {
    kRightAltPressed = 0x0001,
    kLeftAltPressed = 0x0002,
    kRightCtrlPressed = 0x0004,
    kLeftCtrlPressed = 0x0008,
    kShiftPressed = 0x0010,
    kNumLockOn = 0x0020,
    kScrollLockOn = 0x0040,
    kCapsLockOn = 0x0080,
    kEnhancedKey = 0x0100,
};

// PC keyboard scan codes of the keys without a character.
enum ScanCode : uint16_t {
    kScanEscape = 1, kScanBackspace = 14, kScanTab = 15, kScanEnter = 28, kScanCtrl = 29,
    kScanLeftShift = 42, kScanRightShift = 54, kScanAlt = 56, kScanCapsLock = 58,
    kScanF1 = 59, kScanF10 = 68, kScanNumLock = 69, kScanScrollLock = 70,
    kScanHome = 71, kScanUp = 72, kScanPageUp = 73, kScanLeft = 75, kScanCentre = 76,
    kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPageDown = 81, kScanInsert = 82,
    kScanDelete = 83, kScanF11 = 87, kScanF12 = 88,
};

struct KeyEvent {
    bool down = true;
    uint16_t scan = 0;
    uint8_t character = 0;  // 0: the key produced no character
    uint32_t control = 0;   // ControlKeyState bits
};

// The code of a key-down event: the negated scan code for an enhanced key
// (arrows, Home, End, Insert, Delete, page keys) without modifiers; else the
// character when there is one; else the negated scan code, except that the
// lone modifier and lock keys give 0 while a modifier is held, unless
// rawKeys asks for every key.
int KeyCode(const KeyEvent& key, bool rawKeys);

// Decodes the key at the start of the bytes a terminal sent. Returns the
// number of bytes that make up the key, or 0 when the bytes stop inside a
// sequence and more may follow; when `complete` says nothing more is coming,
// the bytes present are decoded as they are (a lone ESC is the Escape key).
// Sequences the decoder does not know give an event without character or
// scan code, whose key code is 0.
size_t DecodeKey(std::string_view bytes, bool complete, KeyEvent& key);

} // namespace tarn
