// A game whose entry leaves a thread asleep when it returns, and the same
// file installed as a second game. At its first run (as the first game) the
// entry starts the thread "modlate", which waits to be woken through a FIFO
// in the machine's folder, then writes through a null pointer. At the next
// run (the second game, loaded where the first one's code lay or elsewhere)
// the entry wakes that thread and waits: the thread, started by the first
// game's code, faults while the second game runs. Each run notes where its
// code lies (late-code-1, late-code-2).
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string g_Fifo;
volatile int g_Running = 0;

std::string InRoot(const char* name)
{
    const char* root = getenv("KORBA_ROOT");
    return std::string(root ? root : "") + "/" + name;
}

void NoteCode(const char* name)
{
    if (FILE* f = fopen(InRoot(name).c_str(), "w")) {
        fprintf(f, "%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&NoteCode)));
        fclose(f);
    }
}

void* Sleep(void*)
{
    pthread_setname_np(pthread_self(), "modlate");
    g_Running = 1;
    const int fd = open(g_Fifo.c_str(), O_RDONLY);
    char woken = 0;
    if (fd >= 0 && read(fd, &woken, 1) < 0) woken = 0;
    volatile int* volatile nowhere = nullptr;
    *nowhere = woken;
    return nullptr;
}
} // namespace

extern "C" int __EntryPoint()
{
    g_Fifo = InRoot("late-wake");
    struct stat st;
    if (stat(g_Fifo.c_str(), &st) != 0) {
        NoteCode("late-code-1");
        if (mkfifo(g_Fifo.c_str(), 0600) != 0) return 0;
        pthread_t sleeper;
        if (pthread_create(&sleeper, nullptr, Sleep, nullptr) != 0) return 0;
        pthread_detach(sleeper);
        while (g_Running == 0) usleep(1000);
        return 0;
    }
    NoteCode("late-code-2");
    const int fd = open(g_Fifo.c_str(), O_WRONLY);
    if (fd >= 0 && write(fd, "w", 1) < 0) return 0;
    for (;;) pause();
}
