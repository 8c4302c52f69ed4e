// Stand-in for the advert show; this file goes when the advert show is built.
#include "IdleTimer.h"
#include "MenuClass.h"

// Will count the rendered advert screens and the operator's pictures; with
// none the main menu keeps its advert button disabled.
unsigned MenuClass::DetermineAdvertCount()
{
    return 0;
}

// Will run the advert show; until then the request is simply dropped.
void MenuClass::ShowAdverts()
{
    ClearFlag(MF_ADVERTS);
    IdleTime = 0;
}
