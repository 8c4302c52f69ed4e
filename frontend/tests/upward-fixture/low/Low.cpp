// A lower area that reaches up: the include the check must catch.
#include "Low.h"

#include "High.h"

int Low()
{
    return 1;
}
