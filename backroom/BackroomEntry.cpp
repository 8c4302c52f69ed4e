// Entry of the backroom plug-in: the full operator setup.
#include "BackroomMenu.h"
#include "PluginEntry.h"

extern "C" int __EntryPoint()
{
    return RunOperatorPlugin([](KorbaGlobals* globals) -> BackroomMenu* { return OpenMenu<BackroomMenu>(globals); });
}
