#include "ControllerRole.h"

char ControllerRole::AdvertPaths[ADVERT_PATHS][ADVERT_PATH_SIZE];
unsigned char ControllerRole::AdvertCount = 0;

ControllerRole* ControllerRole::Get()
{
    return dynamic_cast<ControllerRole*>(ScreenHost::Get());
}
