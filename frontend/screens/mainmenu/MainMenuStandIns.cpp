// The main menu's tickers are not part of this build: nothing scrolls.
#include "MainMenuScreen.h"

// Will start a pass of the top ticker (version line or ticker file).
void MainMenuScreen::SetScrollText()
{
}

// Will start a pass of the bottom ticker with the jukebox's message.
void MainMenuScreen::SetBotScrollText(const char*)
{
}

// Will keep the top ticker running.
void MainMenuScreen::TopScrollText(bool)
{
}

// Will keep the bottom ticker running while a jukebox is linked.
void MainMenuScreen::BottomScrollText(bool)
{
}
