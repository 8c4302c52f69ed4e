#include "MelvexMenu.h"

#include <cstdio>
#include <string>

#include "RootSubMenus.h"
#include "Dialogs.h"
#include "FrontEndLinks.h"
#include "TypedEntry.h"
#include "melvex.h"

namespace {

RootSubMenuRegistrar<MelvexMenu> s_Registered(OperatorRoot::Backroom, MENU_JUKEBOX);

constexpr const char* MELVEX_DIR = "../backroom/cats/melvex/";
constexpr const char* FRAME_LAYOUT = "melvex.layout";
constexpr const char* MAIN_LAYOUT = "melvex.main.layout";
constexpr const char* INFO_LAYOUT = "melvex.viewinfo.layout";
constexpr const char* LOG_LAYOUT = "melvex.viewerrorlog.layout";

constexpr int FRAME_BACK = 2200;
constexpr int SETUP_BUTTON = 3200;
constexpr int INFO_BUTTON = 3201;
constexpr int LOG_BUTTON = 3202;
constexpr int REVISION = 4201;
constexpr int HARDWARE = 4203;
constexpr int DONE = 4500;
constexpr int FIRST_LOG_LINE = 4100;

const char* const HARDWARE_NAMES[] = {"Jukebox", "Wall Mount", "Kit", "Unit", "Sonorra//Combo", "Unknown"};

bool Load(MenuSystem* screen, int layer, const char* file)
{
    if (screen->AppendLayout(layer, const_cast<char*>(MELVEX_DIR), const_cast<char*>(file))) return true;
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", MELVEX_DIR, file);
    return false;
}

} // namespace

void MelvexHardwareText(int type, char* out, int size)
{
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
    MenuSystem::Open();
    Load(this, LAYER_CATEGORY, FRAME_LAYOUT);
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
        SetExit(0, 0);
        return nullptr;
    }
}

int MelvexMenu::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_CATEGORY && command == CMD_CLICK_LEFT && ctrlId == FRAME_BACK) {
        SetExit(TK_TRUE, MENU_MAIN);
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

MXM_Main::MXM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MXM_Main::Open()
{
    MenuSystem::Open();
    Load(this, LAYER_SCREEN, MAIN_LAYOUT);
}

MXM_Main::~MXM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

int MXM_Main::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SCREEN && command == CMD_CLICK_LEFT) {
        switch (ctrlId) {
        case SETUP_BUTTON:
            if (MessageBox(const_cast<char*>("<b>STOP!</b>\n\nThis option does not work with DUNRO Classic games. If "
                                             "you continue, the monitor will not display the setup correctly and you "
                                             "will have to reboot to fix it.\n\nDo you wish to continue?"),
                    DIALOG_KIND_YESNO, 0)
                == DIALOG_YES)
                SetExit(TK_TRUE, MELVEX_SETUP);
            return TK_TRUE;
        case INFO_BUTTON:
            SetExit(TK_TRUE, MELVEX_INFO);
            return TK_TRUE;
        case LOG_BUTTON:
            SetExit(TK_TRUE, MELVEX_ERRORLOG);
            return TK_TRUE;
        default:
            break;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

int MXM_MelvexSetup::Run()
{
    Reset();
    if (s_MelvexIface) s_MelvexIface->Backroom_Request();
    SetExit(TK_TRUE, MENU_MAIN);
    return TK_TRUE;
}

MXM_ViewInfo::MXM_ViewInfo(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MXM_ViewInfo::Open()
{
    MenuSystem::Open();
    if (!Load(this, LAYER_SUBSCREEN, INFO_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

MXM_ViewInfo::~MXM_ViewInfo()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

int MXM_ViewInfo::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SUBSCREEN && command == CMD_CREATE && ctrlId == 0) {
        char revision[32] = {}, hardware[32] = {};
        if (s_MelvexIface) {
            std::snprintf(revision, sizeof revision, "Revision #%d", s_MelvexIface->Revision);
            MelvexHardwareText(s_MelvexIface->HardwareType, hardware, sizeof hardware);
        }
        SetItemText(LAYER_SUBSCREEN, REVISION, revision, 2);
        SetItemText(LAYER_SUBSCREEN, HARDWARE, hardware, 2);
        return TK_TRUE;
    }
    if (layer == LAYER_SUBSCREEN && command == CMD_CLICK_LEFT && ctrlId == DONE) {
        SetExit(TK_TRUE, MENU_MAIN);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

MXM_ViewErrorLog::MXM_ViewErrorLog(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MXM_ViewErrorLog::Open()
{
    MenuSystem::Open();
    if (!Load(this, LAYER_SUBSCREEN, LOG_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

MXM_ViewErrorLog::~MXM_ViewErrorLog()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

int MXM_ViewErrorLog::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SUBSCREEN && command == CMD_CREATE && ctrlId == 0) {
        int line = 0;
        for (const std::string& entry : mx_error_log) {
            const int ctrl = FIRST_LOG_LINE + line++;
            if (!GetItem(LAYER_SUBSCREEN, ctrl)) continue;
            // The jukebox's texts are drawn as they are, never read as markup.
            char text[6 * 256];
            EscapeMarkup(entry.c_str(), text, sizeof text);
            SetItemText(LAYER_SUBSCREEN, ctrl, text, 2);
        }
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}
