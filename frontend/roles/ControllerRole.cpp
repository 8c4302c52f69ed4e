/*
 * Holds the storage of the shared advert list and finds the controller by casting the one
 * ScreenHost, giving null when that host is not a ControllerRole.
 */
#include "ControllerRole.h"

#include "ErrorLog.h"

char ControllerRole::AdvertPaths[ADVERT_PATHS][ADVERT_PATH_SIZE];
unsigned char ControllerRole::AdvertCount = 0;

ControllerRole* ControllerRole::Get()
{
    return dynamic_cast<ControllerRole*>(ScreenHost::Get());
}

void ControllerRole::ReportUnreadableAdvert(const char* path)
{
    if (path == nullptr) return;
    ReportDamagedFile(path, "not a picture that can be read",
        "the machine leaves it out of the advert show and shows its announcement thumbnail empty");
}
