// A screen area that reaches into its sibling: the include the check must
// catch.
#include "Left.h"

#include "Base.h"
#include "Right.h"

int Left()
{
    return Base() + Right();
}
