// The few front-end globals the operator plug-ins use, for programs that run
// them without the front end: no jukebox link.
#include "FrontEndLinks.h"

CMelvexNetInterface* s_MelvexIface = nullptr;
