/*
 * Registers the volume screen under QKM_VOLUME, where QuickopMenu::StartupSubMenu() looks it up.
 */
#include "QKM_VolumeControl.h"

#include "RootSubMenus.h"

namespace {
RootSubMenuRegistrar<QKM_VolumeControl> s_Registered(OperatorRoot::Quickop, QKM_VOLUME);
}

QKM_VolumeControl::QKM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent) : TitledScreen(globals, parent)
{
}
