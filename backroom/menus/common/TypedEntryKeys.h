// The key handling of a typed-entry keyboard (TypedEntry.h), one copy for
// every screen that carries one, as rows of the screen's command table: a
// touch on a key types into the value and redraws it, the enter key hands
// the value to the screen instead, and the cursor timer blinks the cursor.
#pragma once
#include <cstddef>
#include <functional>

#include "CommandTable.h"
#include "TypedEntry.h"

// enter: the screen takes the value (its own check, store and next step);
// show: the value is drawn again after any other key.
CommandRow TypedKeysRow(int layer, const TypedKeyboard& keyboard, TypedEntry& value, std::function<void()> enter,
    std::function<void()> show);
// The cursor flips between shown (non-zero) and hidden at each tick.
CommandRow CursorBlinkRow(int layer, int timerId, int& cursor, std::function<void()> show);

// The card reader's and the tournament's own dial-up accounts must differ:
// a typed login equal to the other account's (otherLogin, a field of
// otherSize bytes) is refused with the operator told why. True when the
// value may be kept.
bool LoginDiffersFromOtherAccount(const TypedEntry& value, const char* otherLogin, size_t otherSize);
