/*
 * Turns terminal bytes into key events, and key events into the code a program receives. DecodeKey
 * chooses by the first bytes: a plain byte goes to ByteKey, ESC [ to DecodeCsi and ESC O to
 * FinalKey, while ScanKey builds keys that have no character. Nothing is kept between calls, so
 * after a 0 the caller must pass the same bytes again with more added or with complete set;
 * otherwise it drops the returned count. For example, ESC [ A becomes an enhanced kScanUp event,
 * which KeyCode turns into -72.
 */
#include "engine/console/keys.h"

namespace tarn {

int KeyCode(const KeyEvent& key, bool rawKeys) {
    const int negated = -int(key.scan);
    // An exact comparison, so any modifier bit makes it fail. Ctrl+Up has control 0x108 and no
    // character; it falls through to the switch, which still gives -72.
    if (key.control == kEnhancedKey) return negated;
    if (key.character != 0) return key.character;
    if (key.control == 0 || rawKeys) return negated;
    switch (key.scan) {
        case kScanCtrl: case kScanLeftShift: case kScanRightShift: case kScanAlt:
        case kScanCapsLock: case kScanNumLock: case kScanScrollLock:
            return 0;
        default:
            return negated;
    }
}

namespace {

constexpr uint8_t kEsc = 0x1B;

// A key that a single byte stands for.
KeyEvent ByteKey(uint8_t b) {
    KeyEvent key;
    switch (b) {
        case 127:
        case 8: key.character = 8; key.scan = kScanBackspace; break;
        case 13: key.character = 13; key.scan = kScanEnter; break;
        case 10: key.character = 10; key.scan = kScanEnter; key.control = kLeftCtrlPressed; break;
        case 9: key.character = 9; key.scan = kScanTab; break;
        case 0: key.scan = 3; key.control = kLeftCtrlPressed; break;  // Ctrl+2
        default:
            // Bytes from 128 up are taken one at a time, so a two-byte UTF-8 character gives two
            // events.
            key.character = b;
            if (b < 32) key.control = kLeftCtrlPressed;  // Ctrl+letter
            break;
    }
    return key;
}

// Modifier parameter of a terminal sequence (1 + shift 1, alt 2, ctrl 4).
uint32_t Modifiers(int parameter) {
    // Parameter 6 gives bits 5, shift and ctrl. A missing parameter arrives as 0 and means no
    // modifiers.
    int bits = parameter > 1 ? parameter - 1 : 0;
    uint32_t state = 0;
    if (bits & 1) state |= kShiftPressed;
    if (bits & 2) state |= kLeftAltPressed;
    if (bits & 4) state |= kLeftCtrlPressed;
    return state;
}

KeyEvent ScanKey(uint16_t scan, bool enhanced, uint32_t modifiers) {
    KeyEvent key;
    key.scan = scan;
    key.control = modifiers | (enhanced ? uint32_t(kEnhancedKey) : 0u);
    return key;
}

// The key a sequence's final byte names (CSI A..Z and SS3 forms).
KeyEvent FinalKey(char final, uint32_t modifiers) {
    switch (final) {
        case 'A': return ScanKey(kScanUp, true, modifiers);
        case 'B': return ScanKey(kScanDown, true, modifiers);
        case 'C': return ScanKey(kScanRight, true, modifiers);
        case 'D': return ScanKey(kScanLeft, true, modifiers);
        case 'H': return ScanKey(kScanHome, true, modifiers);
        case 'F': return ScanKey(kScanEnd, true, modifiers);
        case 'E': return ScanKey(kScanCentre, false, modifiers);
        case 'P': return ScanKey(kScanF1, false, modifiers);
        case 'Q': return ScanKey(kScanF1 + 1, false, modifiers);
        case 'R': return ScanKey(kScanF1 + 2, false, modifiers);
        case 'S': return ScanKey(kScanF1 + 3, false, modifiers);
        case 'Z': {  // Shift+Tab
            KeyEvent key = ByteKey(9);
            key.control = kShiftPressed;
            return key;
        }
        default: return KeyEvent{};
    }
}

// The key of "CSI n ~".
KeyEvent TildeKey(int n, uint32_t modifiers) {
    switch (n) {
        case 1: case 7: return ScanKey(kScanHome, true, modifiers);
        case 2: return ScanKey(kScanInsert, true, modifiers);
        case 3: return ScanKey(kScanDelete, true, modifiers);
        case 4: case 8: return ScanKey(kScanEnd, true, modifiers);
        case 5: return ScanKey(kScanPageUp, true, modifiers);
        case 6: return ScanKey(kScanPageDown, true, modifiers);
        case 23: return ScanKey(kScanF11, false, modifiers);
        case 24: return ScanKey(kScanF12, false, modifiers);
        default: break;
    }
    // The numbering has a gap at 16: 15 is F5 (scan 63), 17 is F6 (64) and 21 is F10 (68).
    if (n >= 11 && n <= 15) return ScanKey(uint16_t(kScanF1 + n - 11), false, modifiers);
    if (n >= 17 && n <= 21) return ScanKey(uint16_t(kScanF1 + 5 + n - 17), false, modifiers);
    return KeyEvent{};
}

// ESC [ parameters intermediates final.
size_t DecodeCsi(std::string_view b, bool complete, KeyEvent& key) {
    size_t i = 2;
    if (i < b.size() && b[i] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
        if (i + 1 >= b.size()) {
            if (!complete) return 0;
            key = KeyEvent{};
            return b.size();
        }
        char f = b[i + 1];
        key = f >= 'A' && f <= 'E' ? ScanKey(uint16_t(kScanF1 + (f - 'A')), false, 0) : KeyEvent{};
        return i + 2;
    }
    int params[2] = {0, 0};
    int count = 0;
    for (; i < b.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        if (c >= '0' && c <= '9') {
            // The limit keeps a long run of digits within int, at most 999999. Digits of a third
            // or later parameter are skipped.
            if (count < 2 && params[count] < 100000) params[count] = params[count] * 10 + (c - '0');
        } else if (c == ';') {
            ++count;
        } else if (c >= 0x20 && c <= 0x3F) {
            // other parameter and intermediate bytes: kept out of the key
        } else if (c >= 0x40 && c <= 0x7E) {
            // ESC [ 3 ; 5 ~ arrives with parameters 3 and 5 and gives Delete with ctrl; ESC [ A
            // arrives with both at 0.
            uint32_t modifiers = Modifiers(params[1]);
            key = c == '~' ? TildeKey(params[0], modifiers) : FinalKey(char(c), modifiers);
            return i + 1;
        } else {
            key = KeyEvent{};  // broken sequence: drop it up to the stray byte
            // i is at least 2 here, so the caller makes progress; the stray byte, such as a new
            // ESC, starts the next key.
            return i;
        }
    }
    if (!complete) return 0;
    key = KeyEvent{};
    return b.size();
}

} // namespace

size_t DecodeKey(std::string_view b, bool complete, KeyEvent& key) {
    if (b.empty()) return 0;
    uint8_t first = static_cast<uint8_t>(b[0]);
    if (first != kEsc) {
        key = ByteKey(first);
        return 1;
    }
    if (b.size() == 1) {
        if (!complete) return 0;
        key = ByteKey(kEsc);
        key.scan = kScanEscape;
        return 1;
    }
    uint8_t second = static_cast<uint8_t>(b[1]);
    if (second == '[') return DecodeCsi(b, complete, key);
    if (second == 'O') {
        size_t i = 2;
        while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;  // modifier digits of some terminals
        if (i >= b.size()) {
            if (!complete) return 0;
            // Only ESC O with nothing behind it is taken as Alt+O; if digits follow, the
            // unfinished sequence is dropped whole.
            if (b.size() == 2) {  // Alt+O
                key = ByteKey('O');
                key.control = kLeftAltPressed;
                return 2;
            }
            key = KeyEvent{};
            return b.size();
        }
        // The last digit before the final byte counts: ESC O 5 P gives F1 with ctrl. Without
        // digits, 1 stands for no modifiers.
        int modifier = i > 2 ? b[i - 1] - '0' : 1;
        key = FinalKey(b[i], Modifiers(modifier));
        return i + 1;
    }
    if (second == kEsc) {  // Escape, then whatever the next ESC starts
        key = ByteKey(kEsc);
        key.scan = kScanEscape;
        // Only the first ESC is consumed, so ESC ESC [ A yields Escape and then Up.
        return 1;
    }
    key = ByteKey(second);  // Alt+key
    // Added to the bits ByteKey set, so ESC followed by byte 1 keeps ctrl as well as alt. KeyCode
    // still returns the character, 1.
    key.control |= kLeftAltPressed;
    return 2;
}

} // namespace tarn
