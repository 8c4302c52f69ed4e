// A screen shown elsewhere under a title of its own (the quick menu's
// borrowed screens, the card reader's dialing options): the title is drawn
// on CMD_UPDATE, which the screen sends itself once its base has filled the
// layer, so that the title lies on top of whatever the base put there.
// Rows cannot say "after the base": this is the one ProcessCommand such a
// screen needs.
#pragma once
#include "MenuSystem.h"

// Writes the title into the control and shows it.
void ShowScreenTitle(Layout* screen, int layer, int titleId, const char* title);

template <class Screen, int Layer, int TitleId> class TitledScreen : public Screen {
public:
    using Screen::Screen;

    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        if (command == CMD_UPDATE) {
            ShowScreenTitle(this, Layer, TitleId, Title());
            return TK_TRUE;
        }
        const int handled = Screen::ProcessCommand(layer, ctrlId, command);
        if (layer == Layer && command == CMD_CREATE && ctrlId == 0) this->SendCommand(this, CMD_UPDATE);
        return handled;
    }

protected:
    virtual const char* Title() const = 0;
};
