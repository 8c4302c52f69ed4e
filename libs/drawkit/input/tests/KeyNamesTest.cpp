/*
 * Checks how a key press or a touch becomes text. A table of cases drives KeyCodeName, which turns
 * a key code and shift flags into a name; the other tests call the readers, which answer with a
 * key's name, a touched zone's name or a time-out word. Typed keys reach the readers through the
 * fake keyboard source and touches through the event queue. Those tests call Reset first, so that
 * nothing left from an earlier test answers instead.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "InputTestEnv.h"
#include "MouseManager.h"
#include "TouchInput.h"
#include "WaitFor.h"

using namespace input_test;

namespace {

struct KeyCase {
    // Laid out as readkey gives it: the character in the low byte, the scancode in the byte above.
    int code;
    int shifts;
    const char* name;
};

class KeyNames : public ::testing::TestWithParam<KeyCase> { };

} // namespace

TEST_P(KeyNames, NameTheLowByteOrTheScancode)
{
    const KeyCase& c = GetParam();
    char text[32];
    KeyCodeName(c.code, c.shifts, text, sizeof text);
    EXPECT_STREQ(text, c.name) << c.code;
}

// Without a scancode the low byte alone decides: 187 to 196 are F1 to F10, and the blocks from
// 212, 222 and 232 are the same keys with SHIFT, CONTROL and ALT. 202, 204 and 206 lie in gaps
// between the cursor codes and come back as the byte itself. 0xC8 is 200, so alone it is UP, but
// with KEY_E above it the character wins.
INSTANTIATE_TEST_SUITE_P(Table, KeyNames,
    ::testing::Values(KeyCase{8, 0, "BACKSPACE"}, KeyCase{127, 0, "BACKSPACE"}, KeyCase{9, 0, "TAB"},
        KeyCase{10, 0, "ENTER"}, KeyCase{13, 0, "ENTER"}, KeyCase{27, 0, "ESCAPE"}, KeyCase{32, 0, "SPACE"},
        KeyCase{143, 0, "BACKTAB"}, KeyCase{187, 0, "F1"}, KeyCase{196, 0, "F10"}, KeyCase{199, 0, "HOME"},
        KeyCase{200, 0, "UP"}, KeyCase{201, 0, "PAGEUP"}, KeyCase{203, 0, "LEFT"}, KeyCase{205, 0, "RIGHT"},
        KeyCase{207, 0, "END"}, KeyCase{208, 0, "DOWN"}, KeyCase{209, 0, "PAGEDOWN"}, KeyCase{210, 0, "INSERT"},
        KeyCase{211, 0, "DELETE"}, KeyCase{212, 0, "SHIFT F1"}, KeyCase{221, 0, "SHIFT F10"},
        KeyCase{222, 0, "CONTROL F1"}, KeyCase{231, 0, "CONTROL F10"}, KeyCase{232, 0, "ALT F1"},
        KeyCase{241, 0, "ALT F10"}, KeyCase{202, 0, "\xCA"}, KeyCase{204, 0, "\xCC"}, KeyCase{206, 0, "\xCE"},
        KeyCase{'a' | (KEY_A << 8), 0, "a"},
        // Allegro gives function and cursor keys a character byte of 0.
        KeyCase{KEY_F1 << 8, 0, "F1"}, KeyCase{KEY_F10 << 8, 0, "F10"}, KeyCase{KEY_F3 << 8, KB_SHIFT_FLAG, "SHIFT F3"},
        KeyCase{KEY_F4 << 8, KB_CTRL_FLAG, "CONTROL F4"}, KeyCase{KEY_F5 << 8, KB_ALT_FLAG, "ALT F5"},
        KeyCase{KEY_UP << 8, 0, "UP"}, KeyCase{KEY_DOWN << 8, 0, "DOWN"}, KeyCase{KEY_PGUP << 8, 0, "PAGEUP"},
        KeyCase{KEY_DEL << 8, 0, "DELETE"}, KeyCase{KEY_HOME << 8, 0, "HOME"},
        // Characters above 127 typed on the keyboard are themselves, never the
        // function or cursor key that shares their code.
        KeyCase{0xE0 | (KEY_A << 8), 0, "\xE0"}, KeyCase{0xC8 | (KEY_E << 8), KB_SHIFT_FLAG, "\xC8"},
        KeyCase{0xBB | (KEY_F << 8), 0, "\xBB"}, KeyCase{0xD3 | (KEY_O << 8), 0, "\xD3"}));

TEST(GetKeyStr, AKeyIsNamed)
{
    Reset();
    TypeKey(27 | (KEY_ESC << 8));
    char text[64];
    EXPECT_STREQ(getkeystr(text, 1000), "ESCAPE");
}

TEST(GetKeyStr, ANewTouchGivesThePlainZoneOrLeftMouse)
{
    Reset();
    MouseAdd("KEY-A", 10, 10, 20, 20, nullptr);
    char text[64];
    MouseEventType press{15, 15, 1, 0};
    InsertQue(&press);
    EXPECT_STREQ(getkeystr(text, 1000), "KEY-A");
    // The second press counts as a new touch only after this release. Both events are queued
    // before the one call that has to read through them, and (300, 300) is outside KEY-A.
    MouseEventType release{15, 15, 0, 0};
    InsertQue(&release);
    MouseEventType elsewhere{300, 300, 1, 0};
    InsertQue(&elsewhere);
    EXPECT_STREQ(getkeystr(text, 1000), "LEFT MOUSE");
    // Still held: no new touch, so the time-out answers.
    EXPECT_STREQ(InputCharOrDelay(text, 50), "DELAY");
}

TEST(GetKeyStr, WithoutATimeOutItWaitsForInput)
{
    Reset();
    // The key comes only once the reader has looked for one and found none
    // a few times over: it is waiting.
    const int looks = KeyLooks();
    // InputChar blocks this thread, so the key must come from another. The look count runs for the
    // whole process and Reset leaves it alone, hence the relative wait: from 7 looks, the key is
    // typed at 10.
    std::thread typist([looks] {
        testsupport::WaitFor([looks] { return KeyLooks() >= looks + 3; }, 10000);
        TypeKey(' ');
    });
    char text[64];
    EXPECT_STREQ(InputChar(text), "SPACE");
    typist.join();
}
