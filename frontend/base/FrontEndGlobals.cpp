// The front end's plain globals and the exit marker.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "CreditsDisplay.h"
#include "IdleTimer.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "SafeFiles.h"
#include "TextDesc.h"

WorldClass* WS = nullptr;
UniversalTranslator* Trans = nullptr;
CNetworkInterfaces* g_pNetInterfaces = nullptr;
CMelvexNetInterface* s_MelvexIface = nullptr;
volatile uint8_t MenuRunning = 1;
uint32_t move_delay = 0;
Bitmap* MenuBmp = nullptr;
Bitmap* MenuBmpWhite = nullptr;
TextDesc textDesc("menu", 12);

TextDesc& FreshTextDesc(int points)
{
    textDesc = TextDesc("menu", points);
    return textDesc;
}
uint8_t SKYL = 0;

Bitmap* GameLogos[GAME_LOGO_COUNT] = {};
Bitmap* VelaMasterBmp = nullptr;
Bitmap* MelvexLogo = nullptr;
Bitmap* ReleaseLogo = nullptr;
Bitmap* pickbutton = nullptr;
Bitmap* uparrowBmp = nullptr;
Bitmap* dnarrowBmp = nullptr;
Bitmap* button01 = nullptr;
Bitmap* button01lit = nullptr;
RGB greypal[256];

// English names; the screens translate them for the titles. The ampersand
// is written as markup because every title goes through the text engine.
const char* CategoryText[CAT_STANDARD_COUNT] = {
    "Action",
    "Card Games",
    "Quiz &amp; Word",
    "Strategy",
    "Head To Head",
    "New Games",
    "Erotic",
    "Vela Sports",
    "Tandemix",
};

std::atomic<int> IdleTime{0};
volatile uint8_t cleardialogs = 1;

void CreateExitMarker()
{
    // Whatever started us only looks for the file; failing to make it must
    // never keep the machine from stopping.
    // Root makes it: a link planted at its name is never followed.
    const std::string path = MachinePath(machine::kCommandLineFile);
    int fd = OpenNoFollow(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, true);
    if (fd < 0 && (errno == ELOOP || errno == EINVAL) && unlink(path.c_str()) == 0)
        fd = OpenNoFollow(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "Could not create exit marker %s\n", path.c_str());
        return;
    }
    close(fd);
}

Sprite* CreditsSprite = nullptr;
char Str[256];
