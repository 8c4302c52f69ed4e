// Entry of the quickop plug-in: the quick operator menu.
#include "PluginEntry.h"
#include "QuickopMenu.h"

extern "C" int __EntryPoint()
{
    return RunOperatorPlugin([](KorbaGlobals* globals) -> BackroomMenu* { return OpenMenu<QuickopMenu>(globals); });
}
