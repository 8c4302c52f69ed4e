/*
 * Writes the title in white, then shows its control.
 */
#include "TitledScreen.h"

void ShowScreenTitle(Layout* screen, int layer, int titleId, const char* title)
{
    screen->SetItemText(layer, titleId, title, 4, TEXT_WHITE);
    screen->ShowItem(layer, titleId, 0);
}
