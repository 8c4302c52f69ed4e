// A stand-in for the front end around one module run: starts the core, fills
// the hand-over the way a game launch does, loads the module from the
// machine's module folder, enters it once and reports what it left behind.
//   module_host NAME [PLAYERS]
// Prints "result=N", "game_quit=N" and "score0..3=N" on stdout; exits 2 when
// the module could not be run.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "TouchInput.h"
#include "kglob.h"
#include "melvex.h"
#include "velastart.h"

// The jukebox interface the front end keeps; modules find it by name.
CMelvexNetInterface* s_MelvexIface = nullptr;

namespace {

int RunModule(const char* name)
{
    const std::string path = MachinePath((std::string("/usr/local/lib/orvel/") + name + ".so").c_str());
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        fprintf(stderr, "<<%s>> not found\n", name);
        return -1;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (!handle) {
        fprintf(stderr, "Unable to load DLL: %s\n%s\n", name, dlerror());
        return -1;
    }
    int result = -1;
    using Entry = int (*)();
    Entry entry = reinterpret_cast<Entry>(dlsym(handle, "__EntryPoint"));
    if (entry)
        result = entry();
    else
        fprintf(stderr, "Error Executing<<%s>>\n", name);
    dlclose(handle);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || strlen(argv[1]) > 200) {
        fprintf(stderr, "usage: module_host NAME [PLAYERS]\n");
        return 2;
    }
    const char* name = argv[1];
    int players = argc > 2 ? atoi(argv[2]) : 1;
    if (players < 1 || players > 4) players = 1;

    char mode[] = "W";
    velastart(mode);
    s_MelvexIface = StartMelovendra();

    // Start-up's read of the game table left the scores and the rest of the
    // game status at zero, as a launch finds them on the cabinet.
    KGlob.NumPlayers = static_cast<uint8_t>(players);
    KGlob.GameQuit = 0;
    // The game's folder in the game table does not matter to the sample
    // modules; they take their sounds relative to it all the same.
    const bool game = strcmp(name, "idle") != 0 && strcmp(name, "melvex") != 0;
    KGlob.CurrentGame = game ? 0 : static_cast<uint8_t>(strcmp(name, "idle") == 0 ? -2 : -4);
    snprintf(FileLoc, FILE_LOC_SIZE, "%s",
        MachinePath(game ? "/usr/local/share/orvel/gamegraphics/demo/" : "/usr/local/share/orvel/menugraphics/")
            .c_str());
    KGlob.System.GameStartTime = time(nullptr);

    printf("started\n");
    fflush(stdout);
    const int result = RunModule(name);
    QueFlush();

    printf("result=%d\n", result);
    printf("game_quit=%d\n", KGlob.GameQuit);
    for (int i = 0; i < 4; ++i) printf("score%d=%u\n", i, static_cast<unsigned>(PlrScore[i]));
    fflush(stdout);

    delete s_MelvexIface;
    s_MelvexIface = nullptr;
    velaend();
    return result == -1 ? 2 : 0;
}
