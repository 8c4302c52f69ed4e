// The key-name reader of the plain-function interface, and the keyboard
// every key reader of the core polls.
#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "MouseManager.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "hostkit.h"

namespace {

int AllegroPressed()
{
    return keypressed();
}
int AllegroRead()
{
    return readkey();
}
void AllegroClear()
{
    clear_keybuf();
}

const KeyboardSource kAllegroKeyboard = {AllegroPressed, AllegroRead, AllegroClear};
const KeyboardSource* source = &kAllegroKeyboard;

// getkeystr's previous button word lasts from one call to the next.
int previousButtons = 0;
// The meetings getkeystr has taken up its button word from.
uint64_t previousMoves = 0;

// The codes the names were given for are the PC keyboard's extended codes
// (128 + the PC scancode). Allegro reports such keys with a character byte of
// 0 and its own scancode, so those are turned into the same codes here.
int ExtendedCode(int scancode, int shifts)
{
    if (scancode >= KEY_F1 && scancode <= KEY_F10) {
        const int n = scancode - KEY_F1;
        if (shifts & KB_ALT_FLAG) return 232 + n;
        if (shifts & KB_CTRL_FLAG) return 222 + n;
        if (shifts & KB_SHIFT_FLAG) return 212 + n;
        return 187 + n;
    }
    switch (scancode) {
    case KEY_HOME:
        return 199;
    case KEY_UP:
        return 200;
    case KEY_PGUP:
        return 201;
    case KEY_LEFT:
        return 203;
    case KEY_RIGHT:
        return 205;
    case KEY_END:
        return 207;
    case KEY_DOWN:
        return 208;
    case KEY_PGDN:
        return 209;
    case KEY_INSERT:
        return 210;
    case KEY_DEL:
        return 211;
    default:
        return 0;
    }
}

} // namespace

void SetKeyboardSource(const KeyboardSource* s)
{
    source = s ? s : &kAllegroKeyboard;
}

const KeyboardSource& Keyboard()
{
    return *source;
}

void KeyCodeName(int keyCode, int shifts, char* text, size_t size)
{
    if (!text || size == 0) return;
    int code = keyCode & 0xFF;
    const int scancode = (keyCode >> 8) & 0xFF;
    if (code == 0) code = ExtendedCode(scancode, shifts);
    // A key read from the keyboard with a character above 127 (à, È) is
    // that character; only a bare code is one of the extended key codes.
    const bool character = (keyCode & 0xFF) > 127 && scancode != 0;
    const char* name = nullptr;
    switch (character ? -1 : code) {
    case 8:
    case 127:
        name = "BACKSPACE";
        break;
    case 9:
        name = "TAB";
        break;
    case 10:
    case 13:
        name = "ENTER";
        break;
    case 27:
        name = "ESCAPE";
        break;
    case 32:
        name = "SPACE";
        break;
    case 143:
        name = "BACKTAB";
        break;
    case 199:
        name = "HOME";
        break;
    case 200:
        name = "UP";
        break;
    case 201:
        name = "PAGEUP";
        break;
    case 203:
        name = "LEFT";
        break;
    case 205:
        name = "RIGHT";
        break;
    case 207:
        name = "END";
        break;
    case 208:
        name = "DOWN";
        break;
    case 209:
        name = "PAGEDOWN";
        break;
    case 210:
        name = "INSERT";
        break;
    case 211:
        name = "DELETE";
        break;
    default:
        break;
    }
    if (name) {
        snprintf(text, size, "%s", name);
    } else if (!character && code >= 187 && code <= 196) {
        snprintf(text, size, "F%i", code - 186);
    } else if (!character && code >= 212 && code <= 221) {
        snprintf(text, size, "SHIFT F%i", code - 211);
    } else if (!character && code >= 222 && code <= 231) {
        snprintf(text, size, "CONTROL F%i", code - 221);
    } else if (!character && code >= 232 && code <= 241) {
        snprintf(text, size, "ALT F%i", code - 231);
    } else {
        text[0] = static_cast<char>(code);
        if (size > 1)
            text[1] = 0;
        else
            text[0] = 0;
    }
}

char* getkeystr(char* text, unsigned long ms)
{
    const uint32_t deadline = getmillitic() + static_cast<uint32_t>(ms);
    // A game calls this between its frames, which sample touches too: what
    // they already acted on is not a new touch here.
    TouchHandOver handOver;
    int moved = 0;
    if (TouchReaderMoved(TOUCH_READER_CALLER, previousMoves, moved)) previousButtons = moved;
    for (;;) {
        if (Keyboard().Pressed()) {
            const int k = Keyboard().Read();
            // Names are at most 13 characters ("CONTROL F10").
            KeyCodeName(k, key_shifts, text, 16);
            return text;
        }
        int x, y, b;
        GetTouchCoord(&x, &y, &b);
        const bool pressEdge = (b & 1) && !(previousButtons & 1);
        previousButtons = b;
        if (pressEdge) {
            strcpy(text, "LEFT MOUSE");
            const int area = GetArea();
            if (area >= 0) strcpy(text, PlainZoneName(area));
            return text;
        }
        // A stop request reads as the way out a waiting caller already knows.
        if (StopRequest::Pending()) {
            strcpy(text, "ESCAPE");
            return text;
        }
        if (ms != 0xFFFFFFFFUL && static_cast<int32_t>(getmillitic() - deadline) >= 0) {
            strcpy(text, "DELAY");
            return text;
        }
        usleep(1000);
    }
}

char* InputChar(char* text)
{
    return getkeystr(text, 0xFFFFFFFFUL);
}

char* InputCharOrDelay(char* text, unsigned long ms)
{
    return getkeystr(text, ms);
}
