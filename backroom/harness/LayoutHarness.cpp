// layout-harness: opens one layout file on a screen of its own, the way the
// operator plug-ins' stand-alone start runs them without the front end, and
// logs every command the screen receives. For layout authors (see what a
// layout draws and which commands its controls send) and for the toolkit's
// screen tests.
//
//   layout-harness [--mode W] [--log FILE] [--no-pointer] [--message TEXT] DIR FILE
//
// DIR and FILE are as a screen passes them (DIR relative to the game
// pictures, e.g. "../backroom/util/"). The layout goes into layer 3000. Log
// lines: "create|destroy|click|tick|update|spinner LAYER ID", "toggle ID
// STATE", "value ID VALUE" and "result KIND VALUE"; "ready" once the layer
// is loaded, "failed" when it could not be.
//
// A few control ids open the utility dialogs, so that they can be tried
// from any layout: 501 a yes/no message box, 502 a yes/no dialog box, 503
// the number keypad, 504 the text keyboard, 505 an OK message box that
// closes itself after 2 seconds. 599 ends the harness. --message opens a
// yes/no message box with TEXT once the layout is loaded (how a long
// question reads).
#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Dialogs.h"
#include "Graphics.h"
#include "NVRAMImage.h"
#include "VideoClass.h"
#include "TextFit.h"
#include "World.h"
#include "kglob.h"
#include "velastart.h"

namespace {

FILE* gLog = stdout;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(gLog, format, args);
    va_end(args);
    std::fputc('\n', gLog);
    std::fflush(gLog);
}

const char* CommandName(int command)
{
    switch (command) {
    case CMD_CREATE:
        return "create";
    case CMD_DESTROY:
        return "destroy";
    case CMD_CLICK_LEFT:
        return "click";
    case CMD_TIMER_TICK:
        return "tick";
    case CMD_UPDATE:
        return "update";
    case CMD_SPINNER_CHANGE:
        return "spinner";
    default:
        return nullptr;
    }
}

class HarnessScreen : public MenuSystem {
public:
    HarnessScreen(char* dir, char* file) : MenuSystem(&KGlob, nullptr), mDir(dir), mFile(file) { }
    ~HarnessScreen() override { RemoveLayout(LAYER_SCREEN); }
    bool Loaded() const { return mLoaded != 0; }

    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        if (const char* name = CommandName(command))
            Log("%s %d %d", name, layer, ctrlId);
        else
            Log("command %d %d %d", command, layer, ctrlId);
        _LayoutItem* item = ctrlId ? GetItem(layer, ctrlId) : nullptr;
        if (command == CMD_CLICK_LEFT && item)
            if (auto* toggle = dynamic_cast<ToggleButton*>(item->control))
                Log("toggle %d %d", ctrlId, toggle->IsPressed());
        if (command == CMD_SPINNER_CHANGE && item)
            if (auto* spinner = dynamic_cast<Spinner*>(item->control)) Log("value %d %d", ctrlId, spinner->GetValue());
        if (command == CMD_CLICK_LEFT && OpenDialog(ctrlId)) return TK_TRUE;
        return MenuSystem::ProcessCommand(layer, ctrlId, command);
    }

protected:
    void Open() override
    {
        MenuSystem::Open();
        mLoaded = AppendLayout(LAYER_SCREEN, mDir, mFile);
    }

private:
    bool OpenDialog(int ctrlId)
    {
        switch (ctrlId) {
        case 501:
            Log("result messagebox %d", MessageBox(const_cast<char*>("Do you want to exit?"), DIALOG_KIND_YESNO, 0));
            return true;
        case 502:
            Log("result dialogbox %d",
                DialogBox(
                    const_cast<char*>("<b>Clear books</b>|All current counters go to zero."), 2, DIALOG_KIND_YESNO));
            return true;
        case 503:
            Log("result number %g", EnterNumber());
            return true;
        case 504:
            Log("result text [%s]", EnterText());
            return true;
        case 505:
            Log("result timed %d", MessageBox(const_cast<char*>("Closing by itself"), DIALOG_KIND_OK, 2));
            return true;
        case 599:
            SetExit(TK_TRUE, MENU_EXIT);
            return true;
        default:
            return false;
        }
    }
    char* mDir;
    char* mFile;
    int mLoaded = TK_FALSE;
};

} // namespace

int main(int argc, char** argv)
{
    std::string mode = "W";
    bool pointer = true;
    const char* message = nullptr;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "--mode") && i + 1 < argc) {
            mode = argv[++i];
        } else if (!std::strcmp(argv[i], "--log") && i + 1 < argc) {
            gLog = std::fopen(argv[++i], "w");
            if (!gLog) {
                std::perror(argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--message") && i + 1 < argc) {
            message = argv[++i];
        } else if (!std::strcmp(argv[i], "--no-pointer")) {
            pointer = false;
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        std::fprintf(
            stderr, "usage: layout-harness [--mode W] [--log FILE] [--no-pointer] [--message TEXT] DIR FILE\n");
        return 2;
    }
    // The machine's settings image names the language, as it does for the
    // plug-ins inside the front end: a German machine's pages read German.
    velastart(&mode[0]);
    show_mouse(pointer ? screen : nullptr);

    // The start leaves its loading picture on the screen and in the screen's
    // video buffer, which the world takes as its background: it showed
    // through every page.
    clear_to_color(screen, 0);
    if (KGraphics::ScreenVB >= 0 && KGraphics::ScreenVB < VideoClass::MAX_VB && KGlob.Video.VBInUse[KGraphics::ScreenVB]
        && KGlob.Video.VBBitmap[KGraphics::ScreenVB])
        clear_to_color(KGlob.Video.VBBitmap[KGraphics::ScreenVB], 0);

    // As the plug-ins do: a world of the harness's own over the host's.
    WorldClass* kept = KGlob.World;
    DOSLinuxWorld* world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    world->DefaultFlags = 0;
    {
        // The layout's texts are reported under its file's name.
        SetTextReportScreen(argv[i + 1]);
        OpenedMenu<HarnessScreen> harness(argv[i], argv[i + 1]);
        Log(harness.Loaded() ? "ready" : "failed");
        if (harness.Loaded() && message)
            Log("result messagebox %d", MessageBox(const_cast<char*>(message), DIALOG_KIND_YESNO, 0));
        if (harness.Loaded()) harness.Run();
    }
    world->Kill();
    delete world;
    KGlob.World = kept;
    velaend();
    if (gLog != stdout) std::fclose(gLog);
    return 0;
}
