/*
 * Builds the command rows that connect a typed entry and its cursor to a screen, and checks a
 * login against another account's.
 */
#include "TypedEntryKeys.h"

#include <cstring>
#include <utility>

#include "Dialogs.h"

CommandRow TypedKeysRow(int layer, const TypedKeyboard& keyboard, TypedEntry& value, std::function<void()> enter,
    std::function<void()> show)
{
    // The row keeps references to the keyboard and the value, so both must outlive it; the two
    // callbacks are moved in.
    return OnClick(layer, keyboard.first, keyboard.first + keyboard.enterKey,
        [&keyboard, &value, enter = std::move(enter), show = std::move(show)](int ctrlId) {
            if (keyboard.Press(value, keyboard.KeyOf(ctrlId)))
                enter();
            else
                show();
        });
}

CommandRow CursorBlinkRow(int layer, int timerId, int& cursor, std::function<void()> show)
{
    return OnCommand(layer, CMD_TIMER_TICK, timerId, [&cursor, show = std::move(show)] {
        cursor = !cursor;
        show();
    });
}

bool LoginDiffersFromOtherAccount(const TypedEntry& value, const char* otherLogin, size_t otherSize)
{
    // An empty login passes. Only otherSize - 1 characters count: with a field of 5, "abcde"
    // equals a stored "abcd".
    if (!value.Text()[0] || std::strncmp(value.Text(), otherLogin, otherSize - 1) != 0) return true;
    MessageBox(const_cast<char*>("Your Credit Card and RALVO ISP accounts cannot be the same!\n"), DIALOG_KIND_OK, 0);
    return false;
}
