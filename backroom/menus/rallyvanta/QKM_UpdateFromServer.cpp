/*
 * Enters the update screen in the operator's quick menu under QKM_UPDATE, leaving its behaviour to
 * the base class.
 */
#include "QKM_UpdateFromServer.h"

#include "RootSubMenus.h"

namespace {
RootSubMenuRegistrar<QKM_UpdateFromServer> s_Registered(OperatorRoot::Quickop, QKM_UPDATE);
}

QKM_UpdateFromServer::QKM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent) : TitledScreen(globals, parent)
{
}
