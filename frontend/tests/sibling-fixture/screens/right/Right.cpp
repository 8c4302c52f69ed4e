/*
 * Passes Base() through unchanged, so this screen includes no sibling screen.
 */
#include "Right.h"

#include "Base.h"

int Right()
{
    return Base();
}
