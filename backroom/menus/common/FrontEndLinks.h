// What the operator plug-ins use of the front end's own globals. Inside the
// front end they resolve to its objects; the stand-alone starts and the
// tests link a shim that defines them (FrontEndShim.cpp).
#pragma once

class CMelvexNetInterface;

// The jukebox link; null when the machine has none.
extern CMelvexNetInterface* s_MelvexIface;
