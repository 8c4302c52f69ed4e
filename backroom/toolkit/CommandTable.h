// CommandTable: a screen's commands as rows of {layer, command, control ids,
// handler} instead of a ladder of comparisons in ProcessCommand.
// MenuSystem::ProcessCommand tries the rows before its own navigation, so a
// screen whose commands are all rows needs no ProcessCommand of its own. A
// screen that must keep commands from the navigation (a modal dialog that
// ignores back) overrides ProcessCommand and calls DispatchCommand instead
// of the base.
//
// A screen adds its rows first thing in Open(), before its base's Open()
// and before loading a layout: the rows must be there when the layout
// announces its controls (CMD_CREATE), and a screen's rows must come before
// those of the screen it extends, as its ProcessCommand came before its
// base's. Rows are tried in the order added. A handler may take the control
// id and may answer TK_FALSE to pass the command on to the next row; a
// handler that answers nothing takes the command.
#pragma once
#include <functional>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <vector>

#include "Commands.h"

struct CommandRow {
    using Handler = std::function<int(int ctrlId)>;

    int layer;
    int command;
    int firstId;
    int lastId;
    Handler handler;

    bool Matches(int layer_, int ctrlId, int command_) const
    {
        return layer_ == layer && command_ == command && ctrlId >= firstId && ctrlId <= lastId;
    }

    template <class F> static Handler Wrap(F f)
    {
        if constexpr (std::is_invocable_v<F, int>) {
            if constexpr (std::is_void_v<std::invoke_result_t<F, int>>)
                return [f](int id) {
                    f(id);
                    return static_cast<int>(TK_TRUE);
                };
            else
                return [f](int id) { return static_cast<int>(f(id)); };
        } else {
            if constexpr (std::is_void_v<std::invoke_result_t<F>>)
                return [f](int) {
                    f();
                    return static_cast<int>(TK_TRUE);
                };
            else
                return [f](int) { return static_cast<int>(f()); };
        }
    }
};

// A touch on one control, or on any of firstId..lastId.
template <class F> CommandRow OnClick(int layer, int ctrlId, F f)
{
    return {layer, CMD_CLICK_LEFT, ctrlId, ctrlId, CommandRow::Wrap(f)};
}
template <class F> CommandRow OnClick(int layer, int firstId, int lastId, F f)
{
    return {layer, CMD_CLICK_LEFT, firstId, lastId, CommandRow::Wrap(f)};
}
// A touch on whatever control of the layer.
template <class F> CommandRow OnAnyClick(int layer, F f)
{
    return {
        layer, CMD_CLICK_LEFT, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), CommandRow::Wrap(f)};
}
// Any other command of one control; id 0 with CMD_CREATE is the layer's own.
template <class F> CommandRow OnCommand(int layer, int command, int ctrlId, F f)
{
    return {layer, command, ctrlId, ctrlId, CommandRow::Wrap(f)};
}
template <class F> CommandRow OnCommand(int layer, int command, int firstId, int lastId, F f)
{
    return {layer, command, firstId, lastId, CommandRow::Wrap(f)};
}

class CommandTable {
public:
    void Add(std::initializer_list<CommandRow> rows) { mRows.insert(mRows.end(), rows.begin(), rows.end()); }
    // TK_TRUE when a row took the command.
    int Dispatch(int layer, int ctrlId, int command) const
    {
        for (const CommandRow& row : mRows)
            if (row.Matches(layer, ctrlId, command) && row.handler(ctrlId)) return TK_TRUE;
        return TK_FALSE;
    }
    bool Empty() const { return mRows.empty(); }

private:
    std::vector<CommandRow> mRows;
};
