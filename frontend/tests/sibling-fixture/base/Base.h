/*
 * The constant 1 that Left() and Right() are both built on.
 */
#pragma once

inline int Base()
{
    return 1;
}
