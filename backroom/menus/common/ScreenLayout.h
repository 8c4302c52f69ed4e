// Loading a screen's layout file, the same way on every operator screen: a
// file that cannot be loaded is said on standard error (the machine's log),
// and the screen learns it from the answer, to end itself or stay empty
// under the root frame, whose buttons always lead out.
#pragma once

class MenuSystem;

// dir: the layout's folder under the layout base ("../backroom/cats/...").
bool LoadScreenLayout(MenuSystem* screen, int layer, const char* dir, const char* file);
