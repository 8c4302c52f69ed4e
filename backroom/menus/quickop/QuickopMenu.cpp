#include "QuickopMenu.h"

#include <cstdio>

#include "NVRAMImage.h"
#include "OptionModel.h"

const char* const QUICKOP_DIR = "../backroom/quickop/";

namespace {

constexpr const char* MAIN_LAYOUT = "quickop.main.layout";
constexpr int FIRST_BUTTON = 2201;
constexpr int LAST_BUTTON = 2205;
constexpr int TITLE = 3000;

} // namespace

int QuickopMenu::Run()
{
    return RunFrom(QUICKOP_DIR, "../mainbkg");
}

MenuSystem* QuickopMenu::StartupSubMenu(int id)
{
    if (id == MENU_MAIN) return OpenMenu<QKM_Main>(mGlobals, this);
    if (RootSubMenuFactory make = FindRootSubMenu(OperatorRoot::Quickop, id)) return make(mGlobals, this);
    SetExit(0, 0);
    return nullptr;
}

QKM_Main::QKM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void QKM_Main::Open()
{
    MenuSystem::Open();
    if (!AppendLayout(LAYER_CATEGORY, const_cast<char*>(QUICKOP_DIR), const_cast<char*>(MAIN_LAYOUT)))
        std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", QUICKOP_DIR, MAIN_LAYOUT);
}

QKM_Main::~QKM_Main()
{
    RemoveLayout(LAYER_CATEGORY);
}

bool QKM_Main::IsButtonOffered(int button)
{
    switch (button) {
    case 2201:
        return IsOptionOn(OptQuickopHiScores) != 0;
    case 2202:
        return IsOptionOn(OptQuickopCalibration) != 0;
    case 2203:
        return IsOptionOn(OptQuickopVolume) != 0;
    case 2204:
        return IsOptionOn(OptQuickopVBB) != 0;
    case 2205:
        return IsOptionOn(OptQuickopUpdate) && IsOptionOn(OptTournament);
    default:
        return false;
    }
}

int QKM_Main::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_CATEGORY) {
        if (command == CMD_CREATE && ctrlId == 0) {
            EnableDisableButtons();
            return TK_TRUE;
        }
        if (command == CMD_CLICK_LEFT && ctrlId >= FIRST_BUTTON && ctrlId <= LAST_BUTTON) {
            OpenRootSubMenu(this, QKM_HISCORES + (ctrlId - FIRST_BUTTON));
            return TK_TRUE;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

void QKM_Main::EnableDisableButtons()
{
    for (int id = FIRST_BUTTON; id <= LAST_BUTTON; ++id) ShowItem(LAYER_CATEGORY, id, IsButtonOffered(id) ? 0 : 1);
}

void ShowQuickopTitle(Layout* screen, const char* title)
{
    screen->SetItemText(LAYER_SCREEN, TITLE, title, 4, TEXT_WHITE);
    screen->ShowItem(LAYER_SCREEN, TITLE, 0);
}
