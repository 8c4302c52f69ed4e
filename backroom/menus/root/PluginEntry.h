// The entry both operator plug-ins share; they differ only in the root menu
// they make. Runs the root in a world of the plug-in's own over the front
// end's, with the settings image read before and written after it, and
// always returns with the front end's world current.
#pragma once

class BackroomMenu;
class KorbaGlobals;

typedef BackroomMenu* (*OperatorRootFactory)(KorbaGlobals* globals);

int RunOperatorPlugin(OperatorRootFactory makeRoot);

// Puts back what must start fresh on every entry: the PIN entered, pictures
// of the world of an earlier run.
void ResetOperatorRun();
