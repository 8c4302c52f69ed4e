// Stand-in for the controller's jukebox polling step; this file goes when the
// jukebox link is built.
#include "MenuClass.h"

// Will poll the jukebox and act on its buttons once the jukebox link is built.
void MenuClass::CheckMelvex()
{
}
