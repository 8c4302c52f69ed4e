// A module whose own thread ends the process while its entry waits, in the
// way the build names: it writes through a null pointer (THREAD_FAULT_Crash),
// calls exit(3) (THREAD_FAULT_Exit), recurses until its stack is spent, so
// no stack is left to handle the fault on (THREAD_FAULT_Overflow), or calls
// _exit(4), which runs no exit handler (THREAD_FAULT_QuickExit), _Exit(5)
// (THREAD_FAULT_UnderExit) or quick_exit(6) (THREAD_FAULT_QuickExitCall);
// or it handles its own crashes before it faults: SIGSEGV ignored
// (THREAD_FAULT_IgnoreSegv), or a crash reporter of its own that notes the
// fault in the machine's folder, puts the default back and returns
// (THREAD_FAULT_OwnReporter). Or its handler deals with the fault (a page it
// keeps closed until it is touched, opened by the handler) and the game goes
// on and returns (THREAD_FAULT_Handled).
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {
#if defined(THREAD_FAULT_Overflow)
// Never reached: the recursion has no end the compiler could see.
volatile int g_Bottom = -1;

int Deeper(int n)
{
    if (n == g_Bottom) return 0;
    volatile char room[512];
    room[0] = static_cast<char>(n);
    // Used after the call, so the recursion cannot become a loop.
    return Deeper(n + 1) + room[0];
}
#endif

#if defined(THREAD_FAULT_OwnReporter)
// Where the reporter notes the fault: the machine's folder.
std::string g_Noted;

void Report(int sig)
{
    const int fd = open(g_Noted.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const char line[] = "noted\n";
        if (write(fd, line, sizeof line - 1) < 0) { }
        close(fd);
    }
    signal(sig, SIG_DFL);
}
#endif

#if defined(THREAD_FAULT_Handled)
constexpr size_t kPage = 4096;
void* g_Page = nullptr;
volatile int g_Done = 0;

void OpenThePage(int, siginfo_t*, void*)
{
    mprotect(g_Page, kPage, PROT_READ | PROT_WRITE);
}
#endif

void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modworker");
#if defined(THREAD_FAULT_Handled)
    g_Page = mmap(nullptr, kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    struct sigaction opener { };
    opener.sa_sigaction = OpenThePage;
    opener.sa_flags = SA_SIGINFO;
    sigemptyset(&opener.sa_mask);
    struct sigaction before { };
    sigaction(SIGSEGV, &opener, &before);
    if (g_Page != MAP_FAILED) static_cast<volatile char*>(g_Page)[0] = 1;
    sigaction(SIGSEGV, &before, nullptr);
    g_Done = 1;
    return nullptr;
#endif
#if defined(THREAD_FAULT_IgnoreSegv)
    signal(SIGSEGV, SIG_IGN);
#elif defined(THREAD_FAULT_OwnReporter)
    const char* root = getenv("KORBA_ROOT");
    g_Noted = std::string(root ? root : "") + "/module-noted";
    struct sigaction reporter { };
    reporter.sa_handler = Report;
    sigemptyset(&reporter.sa_mask);
    sigaction(SIGSEGV, &reporter, nullptr);
#endif
#if defined(THREAD_FAULT_Crash) || defined(THREAD_FAULT_IgnoreSegv) || defined(THREAD_FAULT_OwnReporter)
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
#elif defined(THREAD_FAULT_Exit)
    std::exit(3);
#elif defined(THREAD_FAULT_Overflow)
    Deeper(0);
#elif defined(THREAD_FAULT_QuickExit)
    _exit(4);
#elif defined(THREAD_FAULT_UnderExit)
    _Exit(5);
#elif defined(THREAD_FAULT_QuickExitCall)
    quick_exit(6);
#endif
    return nullptr;
}
} // namespace

extern "C" int __EntryPoint()
{
    pthread_t worker;
    if (pthread_create(&worker, nullptr, Work, nullptr) != 0) return 0;
    pthread_detach(worker);
#if defined(THREAD_FAULT_Handled)
    while (g_Done == 0) usleep(10000);
    return 0;
#endif
    for (;;) usleep(10000);
}
