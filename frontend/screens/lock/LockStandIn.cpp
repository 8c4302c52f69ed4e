// Stand-in for the theft-deterrent lock screen; this file goes when the lock
// is built.
#include "MenuClass.h"

// Will show the lock screen and its PIN entry once the theft-deterrent lock
// is built; until then the machine stays usable.
void MenuClass::CheckTheftDeterrent()
{
}
