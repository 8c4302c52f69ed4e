/*
 * Appends a layout to a screen's layer, and on failure logs the folder and file and returns false.
 */
#include "ScreenLayout.h"

#include <cstdio>

#include "MenuSystem.h"

bool LoadScreenLayout(MenuSystem* screen, int layer, const char* dir, const char* file)
{
    if (screen->AppendLayout(layer, const_cast<char*>(dir), const_cast<char*>(file))) return true;
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", dir, file);
    return false;
}
