/*
 * Runs the jukebox category: a frame, a first screen with three choices, and the screens behind
 * them. A choice sets an exit with a menu id, which StartupSubMenu turns into the next screen. The
 * information screen and the setup request read the link s_MelvexIface, which may be null, and the
 * error log comes from mx_error_log. Both text screens are filled by the create command of their
 * layer, so their handlers are added before the layout is loaded.
 */
#include "MelvexMenu.h"

#include <cstdio>
#include <string>

#include "RootSubMenus.h"
#include "Dialogs.h"
#include "FrontEndLinks.h"
#include "JukeboxControls.h"
#include "TypedEntry.h"
#include "melvex.h"

namespace {

RootSubMenuRegistrar<MelvexMenu> s_Registered(OperatorRoot::Backroom, MENU_JUKEBOX);

constexpr const char* MELVEX_DIR = "../backroom/cats/melvex/";

// The hardware type is the index into this list, so the order must not change and new names belong
// at the end.
const char* const HARDWARE_NAMES[] = {"Jukebox", "Wall Mount", "Kit", "Unit", "Sonorra//Combo", "Unknown"};

bool Load(MenuSystem* screen, int layer, const char* file)
{
    return LoadMenuLayout(*screen, layer, MELVEX_DIR, file);
}

} // namespace

void MelvexHardwareText(int type, char* out, int size)
{
    // Type 5 gives "Unknown", while 6 or -1 lies outside the list and gives an error text with the
    // number. The lower bound matters because type is signed.
    if (type >= 0 && type < static_cast<int>(sizeof HARDWARE_NAMES / sizeof HARDWARE_NAMES[0]))
        std::snprintf(out, static_cast<size_t>(size), "%s", HARDWARE_NAMES[type]);
    else
        std::snprintf(out, static_cast<size_t>(size), "Error (hardware %d)", type);
}

MelvexMenu::MelvexMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MelvexMenu::Open()
{
    AddCommands({OnLeaveCategory(JukeboxFrame::BACK)});
    MenuSystem::Open();
    Load(this, LAYER_CATEGORY, JukeboxFrame::LAYOUT);
}

MelvexMenu::~MelvexMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int MelvexMenu::Run()
{
    return RunSubMenus();
}

MenuSystem* MelvexMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<MXM_Main>(mGlobals, this);
    case MELVEX_SETUP:
        return OpenMenu<MXM_MelvexSetup>(mGlobals, this);
    case MELVEX_INFO:
        return OpenMenu<MXM_ViewInfo>(mGlobals, this);
    case MELVEX_ERRORLOG:
        return OpenMenu<MXM_ViewErrorLog>(mGlobals, this);
    default:
        // An id without a screen ends the category.
        SetExit(0, 0);
        return nullptr;
    }
}

MXM_Main::MXM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MXM_Main::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, JukeboxMain::SETUP,
            [this] {
                // The setup is entered only after a yes; with another answer no exit is set and
                // this screen stays open.
                if (MessageBox(
                        const_cast<char*>("<b>STOP!</b>\n\nThis option does not work with DUNRO Classic games. "
                                          "If you continue, the monitor will not display the setup correctly and "
                                          "you will have to reboot to fix it.\n\nDo you wish to continue?"),
                        DIALOG_KIND_YESNO, 0)
                    == DIALOG_YES)
                    SetExit(TK_TRUE, MELVEX_SETUP);
            }),
        OnClick(LAYER_SCREEN, JukeboxMain::INFO, [this] { SetExit(TK_TRUE, MELVEX_INFO); }),
        OnClick(LAYER_SCREEN, JukeboxMain::ERROR_LOG, [this] { SetExit(TK_TRUE, MELVEX_ERRORLOG); }),
    });
    MenuSystem::Open();
    Load(this, LAYER_SCREEN, JukeboxMain::LAYOUT);
}

MXM_Main::~MXM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

int MXM_MelvexSetup::Run()
{
    Reset();
    // Without a link the request is left out, and the exit below still leads back to the first
    // screen.
    if (s_MelvexIface) s_MelvexIface->Backroom_Request();
    SetExit(TK_TRUE, MENU_MAIN);
    return TK_TRUE;
}

MXM_ViewInfo::MXM_ViewInfo(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MXM_ViewInfo::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0, [this] { ShowInfo(); }),
        OnClick(LAYER_SUBSCREEN, JukeboxInfo::DONE, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
    });
    MenuSystem::Open();
    // Without its layout the screen would have no button to leave by, so it returns at once.
    if (!Load(this, LAYER_SUBSCREEN, JukeboxInfo::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

MXM_ViewInfo::~MXM_ViewInfo()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void MXM_ViewInfo::ShowInfo()
{
    // Both texts start empty, so without a link the two fields are blanked and do not keep the
    // layout's own text.
    char revision[32] = {}, hardware[32] = {};
    if (s_MelvexIface) {
        std::snprintf(revision, sizeof revision, "Revision #%d", s_MelvexIface->Revision);
        MelvexHardwareText(s_MelvexIface->HardwareType, hardware, sizeof hardware);
    }
    SetItemText(LAYER_SUBSCREEN, JukeboxInfo::REVISION, revision, 2);
    SetItemText(LAYER_SUBSCREEN, JukeboxInfo::HARDWARE, hardware, 2);
}

MXM_ViewErrorLog::MXM_ViewErrorLog(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MXM_ViewErrorLog::Open()
{
    AddCommands({OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0, [this] { ShowLog(); })});
    MenuSystem::Open();
    if (!Load(this, LAYER_SUBSCREEN, JukeboxErrorLog::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

MXM_ViewErrorLog::~MXM_ViewErrorLog()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void MXM_ViewErrorLog::ShowLog()
{
    int line = 0;
    for (const std::string& entry : mx_error_log) {
        // The number advances before the check for a control, so an entry without one is skipped
        // and the later ones keep their places: the third entry belongs to control 4102 whatever
        // happened to the second.
        const int ctrl = JukeboxErrorLog::FIRST_LINE + line++;
        if (!GetItem(LAYER_SUBSCREEN, ctrl)) continue;
        // The jukebox's texts are drawn as they are, never read as markup.
        char text[6 * 256];
        EscapeMarkup(entry.c_str(), text, sizeof text);
        SetItemText(LAYER_SUBSCREEN, ctrl, text, 2);
    }
}
