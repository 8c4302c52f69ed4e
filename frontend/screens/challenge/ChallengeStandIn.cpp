// Stand-in for the machine-to-machine challenge link; this file goes when the
// challenge screens and their broadcasts are built.
#include "ChallengeLink.h"

// Will read the challenge broadcasts once the challenge link is built.
bool CheckForChallenge(unsigned char*)
{
    return false;
}
