/*
 * Adds 1 to Low(), giving 2; the include points downward.
 */
#pragma once
#include "Low.h"

inline int High()
{
    return Low() + 1;
}
