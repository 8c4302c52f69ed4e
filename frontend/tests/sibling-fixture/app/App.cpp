// The area above sees every screen area within the folder it names.
#include "Left.h"
#include "Right.h"

int App()
{
    return Left() + Right();
}
