// The module watch: the marker on disk, what the program records of each
// module's code and of each thread's birth, and the crash and exit paths
// that decide from those records whose end it was.
#include "ModuleWatch.h"

#include <allegro.h>
// The graphics library's timer queue: a module's timer callbacks are found
// there and removed before its code is unloaded.
#include <allegro/internal/aintern.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Categories.h"
#include "ErrorLog.h"
#include "GameRun.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "OwnEnd.h"
#include "OwnThreads.h"
#include "SafeFiles.h"
#include "kglob.h"

// Last: its macros (Bool, Status, None, ...) would rename the core's own.
#include <X11/Xlib.h>

namespace {

// Paths of the machine are kept within the 255 characters the loader was
// always sized for (Modules.cpp refuses longer ones).
constexpr size_t kPathMax = 255;

// The marker's lines:
//
//   run -2 0 /usr/local/lib/orvel/idle.so
//   ended signal 11
//
// The first line is the step, the module number, the credits its play was
// charged and the module file as shown. A charge not yet saved is written
// "2/7": its play will take 2 of the 7 credits saved before it, so the next
// start tells from the credits on disk whether the charge was saved. The step is "check" (loaded to be
// checked before its game), "run", or "after-check"/"after-run" for code the
// module left running after it was unloaded (a thread, a callback), written
// by the handler itself. The second line says how the program saw the end:
// "ended signal N", "ended exit N", "ended _exit N" or "ended stop" on the
// machine's thread, which loads and runs the module; on another thread
// "ended <whose> <how> N <thread name>", where <whose> is "modcode" (the
// faulting instruction or a return address on the thread's stack lies in
// the module's code), "modthread" (the module's code started the thread)
// or "thread" (the front end's own, or one the machine started: blames
// nobody); "ended unloading <how> N" on the machine's thread as it unloads
// the module (its destructors). A marker of one line (a power cut, a kill from outside) blames
// nobody either.
constexpr char kStepCheck[] = "check";
constexpr char kStepRun[] = "run";
constexpr char kStepAfter[] = "after-";
constexpr char kEnded[] = "ended";
constexpr char kOtherThread[] = "thread";
constexpr char kModuleCode[] = "modcode";
constexpr char kModuleThread[] = "modthread";
constexpr char kUnloading[] = "unloading";

long ThisThread()
{
    return syscall(SYS_gettid);
}

// --- What the program records before any fault ---------------------------

// One load of a module (a check or a run) and where its code lay. Loads are
// numbered from 1; a record is kept after its module is unloaded, until the
// room is needed for a later load, so code a module left running is still
// known as its own. Written by the machine's thread; a handler reads it.
constexpr int kRecordRoom = 64;
constexpr int kSegmentRoom = 8;
struct CodeRecord {
    std::atomic<unsigned> load{0};
    std::atomic<int> segments{0};
    uintptr_t begin[kSegmentRoom];
    uintptr_t end[kSegmentRoom];
    bool check = false;
    // Set before the loader unmaps it: what runs in its code from then on
    // was left running.
    std::atomic<int> unloaded{0};
    int number = 0;
    // What its play takes; while `charging`, the charge is not saved yet and
    // `creditsBefore` is what the credits stood at before it.
    std::atomic<unsigned> credits{0};
    std::atomic<int> charging{0};
    std::atomic<unsigned> creditsBefore{0};
    // The module file as the loader knows it, and as the operator reads it.
    char path[kPathMax + 1] = "";
    char shown[4 * kPathMax + 1] = "";
};
CodeRecord s_Records[kRecordRoom];
std::atomic<unsigned> s_Loads{0};
// The load the standing marker names (0: none stands), and whether a marker
// stands at all (it may not have been written).
std::atomic<unsigned> s_Current{0};
std::atomic<int> s_Marked{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
static_assert(std::atomic<uintptr_t>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
// The whole span of every recorded code segment: most addresses a handler
// looks at are outside it.
std::atomic<uintptr_t> s_CodeLow{UINTPTR_MAX};
std::atomic<uintptr_t> s_CodeHigh{0};

CodeRecord* RecordOfLoad(unsigned load)
{
    if (load == 0) return nullptr;
    CodeRecord& r = s_Records[load % kRecordRoom];
    return r.load.load() == load ? &r : nullptr;
}

// The newest load whose code holds `at`: a later module mapped where an
// earlier one lay owns the address now.
CodeRecord* RecordOfCode(uintptr_t at)
{
    if (at < s_CodeLow.load() || at >= s_CodeHigh.load()) return nullptr;
    const unsigned newest = s_Loads.load();
    for (unsigned i = 0; i < kRecordRoom && i < newest; ++i) {
        CodeRecord* r = RecordOfLoad(newest - i);
        if (r == nullptr) continue;
        const int n = r->segments.load(std::memory_order_acquire);
        for (int s = 0; s < n; ++s)
            if (at >= r->begin[s] && at < r->end[s]) return r;
    }
    return nullptr;
}

// The loader's executable segments for the record's file.
int FindSegments(dl_phdr_info* info, size_t, void* data)
{
    CodeRecord& r = *static_cast<CodeRecord*>(data);
    if (info->dlpi_name == nullptr || strcmp(info->dlpi_name, r.path) != 0) return 0;
    int n = 0;
    for (int p = 0; p < info->dlpi_phnum && n < kSegmentRoom; ++p) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[p];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        r.begin[n] = info->dlpi_addr + segment.p_vaddr;
        r.end[n] = r.begin[n] + segment.p_memsz;
        uintptr_t low = s_CodeLow.load(), high = s_CodeHigh.load();
        while (r.begin[n] < low && !s_CodeLow.compare_exchange_weak(low, r.begin[n])) { }
        while (r.end[n] > high && !s_CodeHigh.compare_exchange_weak(high, r.end[n])) { }
        ++n;
    }
    r.segments.store(n, std::memory_order_release);
    return 1;
}

// Where the current load's code lies, once the loader has mapped it: right
// after the load, or earlier when its constructors start a thread. Not in a
// signal handler (the loader's list takes a lock).
void RecordCurrentCode()
{
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r == nullptr || r->segments.load() != 0) return;
    dl_iterate_phdr(FindSegments, r);
}

// Every thread the process starts, from its birth: its stack (which a
// handler may read) and the load whose code started it (0: the machine's).
constexpr int kThreadRoom = 1024;
struct ThreadNote {
    std::atomic<long> tid{0};
    std::atomic<unsigned> owner{0};
    std::atomic<uintptr_t> low{0};
    std::atomic<uintptr_t> high{0};
};
ThreadNote s_Threads[kThreadRoom];
static_assert(std::atomic<long>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

ThreadNote* NoteOf(long tid)
{
    for (ThreadNote& n : s_Threads)
        if (n.tid.load() == tid) return &n;
    return nullptr;
}

// The stack a handler may read: from the interrupted stack pointer up to
// the top the thread was born with.
void NoteThisThread(unsigned owner)
{
    const long me = ThisThread();
    ThreadNote* note = NoteOf(me);
    for (int i = 0; note == nullptr && i < kThreadRoom; ++i) {
        long empty = 0;
        if (s_Threads[i].tid.compare_exchange_strong(empty, me)) note = &s_Threads[i];
    }
    if (note == nullptr) return;
    note->owner = owner;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0) {
            note->low = reinterpret_cast<uintptr_t>(base);
            note->high = reinterpret_cast<uintptr_t>(base) + size;
        }
        pthread_attr_destroy(&attr);
    }
}

// The load whose code starts a thread now: the creating thread's own
// owner, or a module's code on the creating thread's stack (a thread its
// entry, a constructor or a callback of its starts). Not in a signal
// handler.
unsigned OwnerOfNewThread()
{
    if (ThreadNote* creator = NoteOf(ThisThread()))
        if (unsigned owner = creator->owner.load()) return owner;
    if (s_Loads.load() == 0) return 0;
    RecordCurrentCode();
    void* frames[64];
    const int depth = backtrace(frames, 64);
    for (int i = 0; i < depth; ++i) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(frames[i]);
        if (CodeRecord* r = RecordOfCode(at != 0 ? at - 1 : at)) return r->load.load();
    }
    return 0;
}

// A stack overflow leaves no stack to run the crash handler on: every
// thread gets one of its own, unless something gave it one already (the
// sanitizers do). Returns the stack it made, null for none.
constexpr size_t kCrashStackSize = 64 * 1024;
void* GiveThisThreadACrashStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return nullptr;
    void* stack = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) return nullptr;
    stack_t own{};
    own.ss_sp = stack;
    own.ss_size = kCrashStackSize;
    if (sigaltstack(&own, nullptr) == 0) return stack;
    munmap(stack, kCrashStackSize);
    return nullptr;
}

// --- Writing the marker --------------------------------------------------

char s_MarkerPath[kPathMax + 1] = "";
// The machine's thread, which writes the markers and runs the modules, and
// its process: a child the machine forked (to run a program) that ends is
// not the machine ending.
std::atomic<long> s_MachineThread{0};
std::atomic<long> s_MachineProcess{0};
// Whether a module's entry runs now: only it can see a stop request.
std::atomic<int> s_EntryRunning{0};
// The first end seen is the one (a crash handler may call exit() in turn):
// it claims the marker, and a second thread's end waits until the first
// one's line is on disk.
std::atomic<int> s_EndClaimed{0};
std::atomic<int> s_EndWritten{0};
// Whoever changes the marker holds it: the machine's thread as it marks,
// charges and unmarks, an end as it writes its line. An end keeps it: from
// then on the marker is the end's, and the machine's thread, which may go
// on for a moment (a module's thread faulting as the module is unloaded),
// must not take it away. A holder waits at most two seconds for it (a
// thread that faults while it holds the marker never lets go).
std::atomic<int> s_MarkerHeld{0};

bool HoldMarker()
{
    for (int i = 0; i < 2000; ++i) {
        if (s_MarkerHeld.exchange(1) == 0) return true;
        const timespec ms{0, 1000000};
        nanosleep(&ms, nullptr);
    }
    return false;
}

void LetMarkerGo()
{
    s_MarkerHeld = 0;
}

// A line built with async-signal-safe steps only.
struct Line {
    char text[4 * kPathMax + 160];
    size_t n = 0;
    void Add(const char* s)
    {
        while (*s != '\0' && n < sizeof text - 1) text[n++] = *s++;
    }
    void Add(char c)
    {
        if (n < sizeof text - 1) text[n++] = c;
    }
    void Add(long value)
    {
        unsigned long magnitude = static_cast<unsigned long>(value);
        if (value < 0) {
            Add('-');
            magnitude = 0ul - magnitude;
        }
        char digits[24];
        size_t d = 0;
        do {
            digits[d++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (d > 0) Add(digits[--d]);
    }
};

// The marker's first line for load `r`, "after-" in front of its step for
// code the module left running.
void AddHead(Line& line, const CodeRecord& r, bool after)
{
    if (after) line.Add(kStepAfter);
    line.Add(r.check ? kStepCheck : kStepRun);
    line.Add(' ');
    line.Add(static_cast<long>(r.number));
    line.Add(' ');
    line.Add(static_cast<long>(r.credits.load()));
    if (r.charging.load() != 0) {
        line.Add('/');
        line.Add(static_cast<long>(r.creditsBefore.load()));
    }
    line.Add(' ');
    line.Add(r.shown);
    line.Add('\n');
}

bool WriteMarker(const Line& line, int flags)
{
    const int fd = open(s_MarkerPath, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, 0644);
    if (fd < 0) return false;
    const ssize_t written = write(fd, line.text, line.n);
    fsync(fd);
    close(fd);
    return written == static_cast<ssize_t>(line.n);
}

// Whose end it was, from the records alone. A thread's birth decides first:
// one a module's code started is that module's wherever it faults, even in
// code a later module now occupies where it lay. Only for a thread no module
// started (the machine's, the graphics library's) does the fault's place
// decide: the faulting instruction in a module's code, or a module's code
// running on the thread now (a callback of a module still loaded, with a
// frame of its own on the stack). The front end's own threads and the
// machine's blame nobody. `sp` is the thread's stack pointer at the end, 0
// for none.
struct Verdict {
    CodeRecord* record = nullptr;
    const char* whose = kOtherThread;
};

bool InRecord(const CodeRecord& r, uintptr_t at)
{
    const int n = r.segments.load(std::memory_order_acquire);
    for (int s = 0; s < n; ++s)
        if (at >= r.begin[s] && at < r.end[s]) return true;
    return false;
}

// The newest load still loaded whose code holds `at`.
CodeRecord* LoadedRecordOfCode(uintptr_t at)
{
    CodeRecord* r = RecordOfCode(at);
    return r != nullptr && r->unloaded.load() == 0 ? r : nullptr;
}

// Whether `at` is where a call in loaded module code returns to: a return
// address, not any word that happens to point into the code. The bytes
// before it are read with a system call, which fails instead of faulting
// should the module be unmapped meanwhile.
bool AfterACall(const CodeRecord& r, uintptr_t at)
{
#if defined(__x86_64__) || defined(__i386__)
    constexpr int kLongest = 7;
    if (!InRecord(r, at - kLongest)) return false;
    unsigned char code[kLongest];
    iovec local{code, sizeof code};
    iovec remote{reinterpret_cast<void*>(at - kLongest), sizeof code};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof code)) return false;
    // call rel32, or call through a register or memory (FF /2) of any length.
    if (code[kLongest - 5] == 0xE8) return true;
    for (int length : {2, 3, 4, 6, 7})
        if (code[kLongest - length] == 0xFF && ((code[kLongest - length + 1] >> 3) & 7) == 2) return true;
    return false;
#else
    (void)r;
    (void)at;
    return true;
#endif
}

// The live stack from `sp` up, word by word, for a return address into the
// code of a module loaded now: no unwinder may run in a signal handler.
// Frames the sanitizers keep poisoned are read too.
// `only`: that load's code alone.
__attribute__((no_sanitize_address, no_sanitize_thread)) CodeRecord* ModuleRunningOnStack(
    uintptr_t sp, uintptr_t high, const CodeRecord* only = nullptr)
{
    const uintptr_t* word = reinterpret_cast<const uintptr_t*>(sp & ~(sizeof(uintptr_t) - 1));
    const uintptr_t* top = reinterpret_cast<const uintptr_t*>(high);
    for (int i = 0; word < top && i < 64 * 1024; ++word, ++i)
        if (CodeRecord* r = LoadedRecordOfCode(*word))
            if ((only == nullptr || r == only) && AfterACall(*r, *word)) return r;
    return nullptr;
}

Verdict Decide(long tid, uintptr_t pc, uintptr_t sp)
{
    Verdict v;
    ThreadNote* note = NoteOf(tid);
    // The stack a handler may read, or none.
    uintptr_t high = 0;
    if (note != nullptr && sp != 0 && sp >= note->low.load() && sp < note->high.load()) high = note->high.load();
    if (note != nullptr && !OwnThreads::IsOwn(tid)) {
        if (CodeRecord* owner = RecordOfLoad(note->owner.load())) {
            v.record = owner;
            const bool ownCode
                = InRecord(*owner, pc) || (high != 0 && ModuleRunningOnStack(sp, high, owner) != nullptr);
            v.whose = ownCode ? kModuleCode : kModuleThread;
            return v;
        }
    }
    if ((v.record = RecordOfCode(pc)) != nullptr) {
        v.whose = kModuleCode;
        return v;
    }
    // Not on the machine's thread: it runs a module only under a marker.
    if (high != 0 && tid != s_MachineThread.load() && (v.record = ModuleRunningOnStack(sp, high)) != nullptr)
        v.whose = kModuleCode;
    return v;
}

// The machine's thread unloads the module now: a fault there is its
// destructors'.
std::atomic<int> s_UnloadingNow{0};

// Says the end in the marker, once for the process. Only async-signal-safe
// calls. `anyThread`: a stop request's end, which names the module running
// on whatever thread the signal reached. True when this call claimed the
// end (the one that may take it back: TakeBackEnd).
bool RecordEnd(const char* how, bool withCode, int code, bool anyThread = false, uintptr_t pc = 0, uintptr_t sp = 0)
{
    if (getpid() != s_MachineProcess.load()) return false;
    if (s_EndClaimed.exchange(1) != 0) {
        // Another thread's end is being written: let it reach the disk
        // before this one ends the process.
        for (int i = 0; i < 2000 && s_EndWritten.load() == 0; ++i) {
            const timespec ms{0, 1000000};
            nanosleep(&ms, nullptr);
        }
        return false;
    }
    // Kept until the process ends, or the end is taken back.
    HoldMarker();
    const long me = ThisThread();
    const bool marked = s_Marked.load() != 0;
    CodeRecord* current = RecordOfLoad(s_Current.load());
    const bool machine = anyThread || me == s_MachineThread.load();
    Verdict v;
    if (machine && marked) {
        // The machine's thread loads, runs and unloads the module.
        v.record = current;
        v.whose = !anyThread && s_UnloadingNow.load() != 0 ? kUnloading : nullptr;
    } else if (!anyThread) {
        v = Decide(me, pc, sp);
    }
    const bool standing = marked && current != nullptr;
    if (v.record == nullptr && !standing) {
        s_EndWritten = 1;
        return true;
    }
    Line line;
    // Code a module left running (its load unloaded, or an earlier load's)
    // is told under its own load's line, which replaces the marker standing.
    const bool after
        = v.record != nullptr && (v.record != current || (v.record->unloaded.load() != 0 && !(machine && marked)));
    const bool anew = after || (v.record != nullptr && !standing);
    if (anew) AddHead(line, *v.record, after);
    line.Add(kEnded);
    line.Add(' ');
    if (v.whose != nullptr) {
        line.Add(v.whose);
        line.Add(' ');
    }
    line.Add(how);
    if (withCode) {
        line.Add(' ');
        line.Add(static_cast<long>(code));
    }
    if (v.whose != nullptr && v.whose != kUnloading) {
        char name[17] = "";
        prctl(PR_GET_NAME, name, 0, 0, 0);
        line.Add(' ');
        for (size_t i = 0; i < 16 && name[i] != '\0'; ++i) line.Add(name[i] == '\n' || name[i] == '\r' ? '?' : name[i]);
    }
    line.Add('\n');
    WriteMarker(line, anew ? O_CREAT | O_TRUNC : O_APPEND);
    s_EndWritten = 1;
    return true;
}

// An end recorded that did not end the process (a handler it was handed on
// to dealt with the signal and returned): the marker is as it stood before,
// and the next end is recorded anew.
void TakeBackEnd()
{
    CodeRecord* current = RecordOfLoad(s_Current.load());
    if (s_Marked.load() != 0 && current != nullptr) {
        Line line;
        AddHead(line, *current, false);
        WriteMarker(line, O_CREAT | O_TRUNC);
    } else {
        unlink(s_MarkerPath);
    }
    s_EndWritten = 0;
    s_EndClaimed = 0;
    LetMarkerGo();
}

// The faults a module's own code raises. SIGQUIT and the like come from a
// keyboard or another process and say nothing of the module.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kCrashCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

int CrashIndex(int sig)
{
    for (int i = 0; i < kCrashCount; ++i)
        if (kCrashSignals[i] == sig) return i;
    return -1;
}

template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's sigaction (or a sanitizer's in front of it), past the
// program's own below. Looked up once before any handler needs it.
int RealSigaction(int sig, const struct sigaction* act, struct sigaction* old)
{
    using Sigaction = int (*)(int, const struct sigaction*, struct sigaction*);
    static const Sigaction next = Next<Sigaction>("sigaction");
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(sig, act, old);
}

// The crash signals are the machine's: its handler stays installed whatever
// else asks for them, and hands on to what was asked (the graphics
// library's shut-down, the sanitizer's report, a module's own crash
// reporter, SIG_IGN, SIG_DFL). What each hands on to is kept in two slots,
// the one a handler reads flipped only once the other is whole.
struct HandOn {
    struct sigaction slot[2];
    std::atomic<int> at{0};
};
HandOn s_HandOn[kCrashCount];
std::atomic<int> s_HandOnWriting{0};
// Set once the machine's handler is installed.
std::atomic<int> s_Watching{0};

struct sigaction HandOnOf(int i)
{
    return s_HandOn[i].slot[s_HandOn[i].at.load()];
}

void SetHandOn(int i, const struct sigaction& to)
{
    // Writers are rare (a handler set or put back); one at a time.
    for (int tries = 0; s_HandOnWriting.exchange(1) != 0 && tries < 100000; ++tries) sched_yield();
    HandOn& h = s_HandOn[i];
    const int other = 1 - h.at.load();
    h.slot[other] = to;
    h.at.store(other);
    s_HandOnWriting = 0;
}

bool IsFunction(const struct sigaction& a)
{
    return (a.sa_flags & SA_SIGINFO) != 0 || (a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN);
}

uintptr_t HandlerAddress(const struct sigaction& a)
{
    return (a.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<uintptr_t>(a.sa_sigaction)
                                          : reinterpret_cast<uintptr_t>(a.sa_handler);
}

// What the machine had before the watch: a forked child hands on only to a
// module's own handler, never to these, which talk to the X server the
// child shares with the machine.
struct sigaction s_BeforeCrashWatch[kCrashCount];

bool InAChild()
{
    const long machine = s_MachineProcess.load();
    return machine != 0 && getpid() != machine;
}

// The faulting instruction and the stack pointer from the signal's context.
void Interrupted(void* context, uintptr_t& pc, uintptr_t& sp)
{
    pc = sp = 0;
    if (context == nullptr) return;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    pc = static_cast<uintptr_t>(uc->uc_mcontext.pc);
    sp = static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
#endif
}

// Records the crash, then hands the signal on. A handler handed on to is
// called from here; one that returns having dealt with the signal takes the
// end back (recorded anew if it comes), while one that raised it again or
// put a default back to have the fault strike again leaves the end standing.
// To SIG_DFL the signal is left by the default's end; a fault cannot be
// ignored, a signal sent can. The same signal sent by another process is an
// outside kill, recorded as none.
void OnCrash(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const int i = CrashIndex(sig);
    const bool sent = info == nullptr || info->si_code <= 0;
    const bool sentFromOutside = info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
    const bool child = InAChild();
    bool claimed = false;
    if (!sentFromOutside && !child) {
        uintptr_t pc = 0, sp = 0;
        Interrupted(context, pc, sp);
        claimed = RecordEnd("signal", true, sig, false, pc, sp);
    }
    struct sigaction next = i >= 0 ? HandOnOf(i) : s_BeforeCrashWatch[0];
    if (child && i >= 0 && HandlerAddress(next) == HandlerAddress(s_BeforeCrashWatch[i])) next.sa_handler = SIG_DFL;
    if (IsFunction(next)) {
        if ((next.sa_flags & SA_RESETHAND) != 0 && i >= 0) {
            struct sigaction dfl { };
            dfl.sa_handler = SIG_DFL;
            SetHandOn(i, dfl);
        }
        if ((next.sa_flags & SA_SIGINFO) != 0)
            next.sa_sigaction(sig, info, context);
        else
            next.sa_handler(sig);
        // It returned. The end goes on when it raised the signal again
        // (pending until this returns: the graphics library's shut-down
        // does so) or left a fault to strike again under a default; it is
        // taken back only when the handler dealt with the signal.
        sigset_t pending;
        const bool raisedAgain = sigpending(&pending) == 0 && sigismember(&pending, sig) == 1;
        const bool faultsAgain = !sent && i >= 0 && !IsFunction(HandOnOf(i));
        if (claimed && !raisedAgain && !faultsAgain) TakeBackEnd();
        errno = savedErrno;
        return;
    }
    if (next.sa_handler == SIG_IGN && sent) {
        if (claimed) TakeBackEnd();
        errno = savedErrno;
        return;
    }
    struct sigaction dfl { };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    RealSigaction(sig, &dfl, nullptr);
    if (sent) raise(sig);
    errno = savedErrno;
}

uintptr_t StackHere()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

void OnExit(int status, void*)
{
    RecordEnd("exit", true, status, false, 0, StackHere());
}

// The front end ends the process itself: no module is to blame, and the
// front end said what the end was. Async-signal-safe.
void OnOwnEnd()
{
    if (s_EndClaimed.exchange(1) != 0) return;
    HoldMarker();
    if (s_Marked.exchange(0) != 0) unlink(s_MarkerPath);
    s_EndWritten = 1;
}

// --- What a module changes in the process, and its taking back -----------

// The signals whose disposition the process may set.
bool Settable(int sig)
{
    return sig > 0 && sig < NSIG && sig != SIGKILL && sig != SIGSTOP;
}

// Each signal's disposition as it stood before the module was loaded (for
// a crash signal: what it handed on to), and whether the module changed it
// since: through the program's sigaction or signal from its own code, or to
// a handler in its code.
struct ProcessBefore {
    struct sigaction action[NSIG];
    bool known[NSIG];
    std::atomic<bool> changed[NSIG];
    sigset_t machineMask;
    stack_t machineAltStack;
    itimerval timers[3];
    XErrorHandler xError;
    XIOErrorHandler xIOError;
    unsigned char (*hiScorePass)(unsigned char);
    std::string locale;
};
ProcessBefore s_Before;
// Set at the start: the folder and the file mode the machine works with.
int s_WorkFolder = -1;
mode_t s_FileMask = 022;
// The X error handlers the machine has now (kept by the program's own
// XSetErrorHandler and XSetIOErrorHandler below), and whether a module set
// one since it was loaded.
std::atomic<XErrorHandler> s_XError{nullptr};
std::atomic<XIOErrorHandler> s_XIOError{nullptr};
std::atomic<int> s_XChanged{0};
constexpr int kTimers[] = {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF};

// Whether `at` lies in the code of the module loaded now (recorded first,
// when its constructors are the ones asking).
bool InCurrentModule(uintptr_t at)
{
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r == nullptr || at == 0) return false;
    if (r->segments.load() == 0) RecordCurrentCode();
    return InRecord(*r, at);
}

// A module's change of signal `sig`, asked from `caller`: noted, so it is
// put back when the module is unloaded.
void NoteSignalChange(int sig, const struct sigaction* act, uintptr_t caller)
{
    if (!Settable(sig) || act == nullptr || s_Current.load() == 0) return;
    // Not recorded from here: a handler may be the one asking.
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r != nullptr && (InRecord(*r, caller) || InRecord(*r, HandlerAddress(*act)))) s_Before.changed[sig] = true;
}

// Before a module is loaded: what it may change.
void NoteProcessBefore()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        s_Before.changed[sig] = false;
        const int i = CrashIndex(sig);
        if (i >= 0) {
            s_Before.action[sig] = HandOnOf(i);
            s_Before.known[sig] = true;
        } else {
            s_Before.known[sig] = Settable(sig) && RealSigaction(sig, nullptr, &s_Before.action[sig]) == 0;
        }
    }
    pthread_sigmask(SIG_SETMASK, nullptr, &s_Before.machineMask);
    sigaltstack(nullptr, &s_Before.machineAltStack);
    for (int t = 0; t < 3; ++t) getitimer(kTimers[t], &s_Before.timers[t]);
    s_Before.xError = s_XError.load();
    s_Before.xIOError = s_XIOError.load();
    s_XChanged = 0;
    s_Before.hiScorePass = HiScorePass;
    const char* locale = setlocale(LC_ALL, nullptr);
    s_Before.locale = locale != nullptr ? locale : "";
}

bool SameAction(const struct sigaction& a, const struct sigaction& b)
{
    return HandlerAddress(a) == HandlerAddress(b) && (a.sa_flags & SA_SIGINFO) == (b.sa_flags & SA_SIGINFO);
}

// The module is unloaded (or about to be): everything it changed is put back
// as it was before it was loaded. Signal dispositions it set (or left on a
// handler in its code), the machine's thread's signal mask and crash stack,
// interval timers and alarms it started while none ran, the X error
// handlers, the high-score hook, the working folder, the file mode mask and
// the locale. Main thread, after the module's entry returned.
void TakeBackProcessState()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!s_Before.known[sig]) continue;
        const int i = CrashIndex(sig);
        struct sigaction now { };
        if (i >= 0)
            now = HandOnOf(i);
        else if (RealSigaction(sig, nullptr, &now) != 0)
            continue;
        if (SameAction(now, s_Before.action[sig])) continue;
        if (!s_Before.changed[sig] && !InCurrentModule(HandlerAddress(now))) continue;
        if (i >= 0)
            SetHandOn(i, s_Before.action[sig]);
        else
            RealSigaction(sig, &s_Before.action[sig], nullptr);
        s_Before.changed[sig] = false;
    }
    pthread_sigmask(SIG_SETMASK, &s_Before.machineMask, nullptr);
    stack_t altStack;
    if (sigaltstack(nullptr, &altStack) == 0
        && (altStack.ss_sp != s_Before.machineAltStack.ss_sp || altStack.ss_flags != s_Before.machineAltStack.ss_flags)
        && (altStack.ss_flags & SS_ONSTACK) == 0)
        sigaltstack(&s_Before.machineAltStack, nullptr);
    for (int t = 0; t < 3; ++t) {
        itimerval now;
        const itimerval& before = s_Before.timers[t];
        const bool idleBefore = before.it_value.tv_sec == 0 && before.it_value.tv_usec == 0;
        if (!idleBefore || getitimer(kTimers[t], &now) != 0) continue;
        if (now.it_value.tv_sec != 0 || now.it_value.tv_usec != 0) {
            const itimerval off{};
            setitimer(kTimers[t], &off, nullptr);
        }
    }
    if (s_XChanged.exchange(0) != 0) {
        using SetError = XErrorHandler (*)(XErrorHandler);
        using SetIOError = XIOErrorHandler (*)(XIOErrorHandler);
        static const SetError setError = Next<SetError>("XSetErrorHandler");
        static const SetIOError setIOError = Next<SetIOError>("XSetIOErrorHandler");
        if (setError != nullptr && s_XError.load() != s_Before.xError) {
            setError(s_Before.xError);
            s_XError = s_Before.xError;
        }
        if (setIOError != nullptr && s_XIOError.load() != s_Before.xIOError) {
            setIOError(s_Before.xIOError);
            s_XIOError = s_Before.xIOError;
        }
    }
    if (HiScorePass != s_Before.hiScorePass) HiScorePass = s_Before.hiScorePass;
    if (s_WorkFolder >= 0) {
        if (fchdir(s_WorkFolder) != 0) { }
    }
    umask(s_FileMask);
    const char* locale = setlocale(LC_ALL, nullptr);
    if (locale != nullptr && s_Before.locale != locale) setlocale(LC_ALL, s_Before.locale.c_str());
}

// In a child the process forked: the machine's handlers of the signals that
// stop it are the machine's, not the child's (they would end the machine's
// menus, or shut the graphics library down on the X connection the child
// shares). A module's own handler stays. Crash signals: see OnCrash.
void InTheChild()
{
    if (s_MachineProcess.load() == 0) return;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
        struct sigaction now { };
        if (RealSigaction(sig, nullptr, &now) != 0 || !IsFunction(now)) continue;
        if (RecordOfCode(HandlerAddress(now)) != nullptr) continue;
        struct sigaction dfl { };
        dfl.sa_handler = SIG_DFL;
        RealSigaction(sig, &dfl, nullptr);
    }
}

// Set up with the first marker, once the graphics library has put its own
// handlers in place: this one runs first and hands on to them.
void WatchModuleEnds()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
    s_MachineProcess = getpid();
    // The first stack walk loads the unwinder, which the thread births'
    // look at needs.
    void* frames[4];
    backtrace(frames, 4);
    NoteThisThread(0);
    GiveThisThreadACrashStack();
    for (int i = 0; i < kCrashCount; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = OnCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        RealSigaction(kCrashSignals[i], &action, &s_BeforeCrashWatch[i]);
        SetHandOn(i, s_BeforeCrashWatch[i]);
    }
    s_Watching = 1;
    s_WorkFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    s_FileMask = umask(022);
    umask(s_FileMask);
    pthread_atfork(nullptr, nullptr, InTheChild);
    on_exit(OnExit, nullptr);
    OwnEnd::Watch(OnOwnEnd);
}

// The callbacks the machine had before a module was loaded.
struct MachineCallbacks {
    void (*mouse)(int);
    int (*keyboard)(int);
    int (*ukeyboard)(int, int*);
    void (*lowlevel)(int);
};
MachineCallbacks s_MachineCallbacks{};

// --- The thread births, and the signal masks -----------------------------

struct Birth {
    void* (*start)(void*);
    void* arg;
    unsigned owner;
};

// What a thread was given at its birth, taken back as it returns. A thread
// that ends in exit() keeps its note: the exit path reads it.
struct WatchedThread {
    void* crashStack = nullptr;
    ~WatchedThread()
    {
        if (ThreadNote* note = NoteOf(ThisThread())) note->tid = 0;
        if (crashStack == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(crashStack, kCrashStackSize);
    }
};

void* BornWatched(void* data)
{
    const Birth birth = *static_cast<Birth*>(data);
    std::free(data);
    NoteThisThread(birth.owner);
    WatchedThread watched;
    watched.crashStack = GiveThisThreadACrashStack();
    return birth.start(birth.arg);
}

// A mask without the crash signals: blocked, a fault the hardware raises
// ends the process before any handler runs.
const sigset_t* WithoutCrashSignals(const sigset_t* wanted, sigset_t& kept)
{
    if (wanted == nullptr) return nullptr;
    kept = *wanted;
    for (int sig : kCrashSignals) sigdelset(&kept, sig);
    return &kept;
}

} // namespace

// Every thread of the process is started through here (the graphics
// library's, the machine's, a module's): it is noted from its birth, with
// the module whose code started it, and given a stack for the crash
// handler.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = Next<Create>("pthread_create");
    if (next == nullptr) return EAGAIN;
    Birth* birth = static_cast<Birth*>(std::malloc(sizeof(Birth)));
    if (birth == nullptr) return EAGAIN;
    *birth = Birth{start, arg, OwnerOfNewThread()};
    const int result = next(thread, attr, BornWatched, birth);
    if (result != 0) std::free(birth);
    return result;
}

// The graphics library's threads block every signal as they begin; the
// crash signals stay open on every thread.
extern "C" int pthread_sigmask(int how, const sigset_t* set, sigset_t* old) noexcept
{
    using Mask = int (*)(int, const sigset_t*, sigset_t*);
    static const Mask next = Next<Mask>("pthread_sigmask");
    if (next == nullptr) return ENOSYS;
    sigset_t kept;
    return next(how, how == SIG_UNBLOCK ? set : WithoutCrashSignals(set, kept), old);
}

extern "C" int sigprocmask(int how, const sigset_t* set, sigset_t* old) noexcept
{
    using Mask = int (*)(int, const sigset_t*, sigset_t*);
    static const Mask next = Next<Mask>("sigprocmask");
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    sigset_t kept;
    return next(how, how == SIG_UNBLOCK ? set : WithoutCrashSignals(set, kept), old);
}

// _exit(), _Exit() and quick_exit() skip the exit handlers: a module's
// thread that calls one is told here. (quick_exit reaches _exit inside the
// C library, where the program's _exit is not the one called.)
extern "C" void _exit(int status)
{
    RecordEnd("_exit", true, status, false, 0, StackHere());
    syscall(SYS_exit_group, status);
    for (;;) pause();
}

extern "C" void _Exit(int status) noexcept
{
    RecordEnd("_Exit", true, status, false, 0, StackHere());
    syscall(SYS_exit_group, status);
    for (;;) pause();
}

extern "C" void quick_exit(int status) noexcept
{
    RecordEnd("quick_exit", true, status, false, 0, StackHere());
    using QuickExit = void (*)(int);
    static const QuickExit next = Next<QuickExit>("quick_exit");
    if (next != nullptr) next(status);
    syscall(SYS_exit_group, status);
    for (;;) pause();
}

// A child the process forked (a module's, or the machine's to run a
// program) runs none of the machine's exit handlers: they would save the
// machine's settings from the child and shut the graphics library down on
// the X connection the child shares with the machine.
extern "C" void exit(int status) noexcept
{
    if (InAChild()) syscall(SYS_exit_group, status);
    using Exit = void (*)(int);
    static const Exit next = Next<Exit>("exit");
    if (next != nullptr) next(status);
    syscall(SYS_exit_group, status);
    for (;;) pause();
}

namespace {

int SetAction(int sig, const struct sigaction* act, struct sigaction* old, uintptr_t caller)
{
    NoteSignalChange(sig, act, caller);
    const int i = CrashIndex(sig);
    if (i < 0 || s_Watching.load() == 0) return RealSigaction(sig, act, old);
    const struct sigaction was = HandOnOf(i);
    if (act != nullptr) SetHandOn(i, *act);
    if (old != nullptr) *old = was;
    return 0;
}

sighandler_t SetHandler(int sig, sighandler_t handler, int flags, bool maskItself, uintptr_t caller)
{
    struct sigaction act {
    }, old{};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    if (maskItself && sig > 0 && sig < NSIG) sigaddset(&act.sa_mask, sig);
    act.sa_flags = flags;
    if (SetAction(sig, &act, &old, caller) != 0) return SIG_ERR;
    // Through void (*)(void), the type every function pointer may pass as.
    return (old.sa_flags & SA_SIGINFO) != 0
        ? reinterpret_cast<sighandler_t>(reinterpret_cast<void (*)(void)>(old.sa_sigaction))
        : old.sa_handler;
}

uintptr_t Caller(void* at)
{
    return reinterpret_cast<uintptr_t>(at);
}

} // namespace

// Every change of a signal's disposition comes through here, from the
// machine's code, the libraries' or a module's: the crash signals keep the
// machine's handler (what is asked becomes what it hands on to), and what a
// module changes is put back when it is unloaded. A raw system call is
// beyond any program's reach.
extern "C" int sigaction(int sig, const struct sigaction* act, struct sigaction* old) noexcept
{
    return SetAction(sig, act, old, Caller(__builtin_return_address(0)));
}

extern "C" sighandler_t signal(int sig, sighandler_t handler) noexcept
{
    return SetHandler(sig, handler, SA_RESTART, true, Caller(__builtin_return_address(0)));
}

extern "C" sighandler_t bsd_signal(int sig, sighandler_t handler) noexcept
{
    return SetHandler(sig, handler, SA_RESTART, true, Caller(__builtin_return_address(0)));
}

extern "C" sighandler_t sysv_signal(int sig, sighandler_t handler) noexcept
{
    return SetHandler(sig, handler, SA_RESETHAND | SA_NODEFER, false, Caller(__builtin_return_address(0)));
}

namespace {

// Sets an X error handler through the X library's own `name`, keeping the
// machine's in `kept` and noting a module's change, put back when it is
// unloaded.
template <typename Handler>
Handler SetXHandler(const char* name, Handler handler, std::atomic<Handler>& kept, uintptr_t caller)
{
    using Set = Handler (*)(Handler);
    const Set next = Next<Set>(name);
    if (next == nullptr) return nullptr;
    if (s_Current.load() != 0 && (InCurrentModule(caller) || InCurrentModule(reinterpret_cast<uintptr_t>(handler))))
        s_XChanged = 1;
    const Handler was = next(handler);
    kept = handler;
    return was;
}

} // namespace

extern "C" XErrorHandler XSetErrorHandler(XErrorHandler handler)
{
    return SetXHandler("XSetErrorHandler", handler, s_XError, Caller(__builtin_return_address(0)));
}

extern "C" XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler)
{
    return SetXHandler("XSetIOErrorHandler", handler, s_XIOError, Caller(__builtin_return_address(0)));
}

std::string Shown(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string GameName(int game)
{
    if (game < 0 || game >= LoadedGames()) return "game " + std::to_string(game);
    const GameData& g = KGlob.Games[game];
    const std::string title(g.Title, strnlen(g.Title, sizeof g.Title));
    return title.empty() ? "game " + std::to_string(game) : "the game " + title;
}

namespace ModuleWatch {

void Mark(const char* step, int number, const std::string& path, const std::string& shown)
{
    WatchModuleEnds();
    s_MachineThread = ThisThread();
    s_MachineProcess = getpid();
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    // An end on its way owns the marker.
    if (!HoldMarker()) return;
    s_Marked = 0;
    snprintf(s_MarkerPath, sizeof s_MarkerPath, "%s", marker.c_str());

    const unsigned load = s_Loads.load() + 1;
    CodeRecord& r = s_Records[load % kRecordRoom];
    r.load = 0;
    r.segments = 0;
    r.unloaded = 0;
    r.check = strcmp(step, kStepCheck) == 0;
    r.number = number;
    r.credits = 0;
    r.charging = 0;
    r.creditsBefore = 0;
    snprintf(r.path, sizeof r.path, "%s", path.size() <= kPathMax ? path.c_str() : "");
    snprintf(r.shown, sizeof r.shown, "%s", shown.c_str());
    r.load = load;
    s_Loads = load;
    s_Current = load;
    s_EndClaimed = 0;
    s_EndWritten = 0;
    s_UnloadingNow = 0;
    s_MachineCallbacks = {mouse_callback, keyboard_callback, keyboard_ucallback, keyboard_lowlevel_callback};
    NoteProcessBefore();

    Line line;
    AddHead(line, r, false);
    const bool written = marker.size() <= kPathMax && ReplaceWholeFile(marker, line.text, line.n, 0644, true);
    const int e = errno;
    if (written) s_Marked = 1;
    LetMarkerGo();
    if (written) return;
    // Without the marker the run goes on unwatched; the operator hears it
    // once, not at every module.
    static bool said = false;
    if (said) return;
    said = true;
    ReportDamagedFile(machine::kModuleRunMarker,
        std::string("cannot be written (") + (marker.size() > kPathMax ? "path too long" : strerror(e)) + ")",
        "a module that stops the machine in this run cannot be named at the next start");
}

void Loaded()
{
    RecordCurrentCode();
}

// The marker as the current load's record says it now, synced.
void RewriteHead()
{
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r == nullptr || !HoldMarker()) return;
    if (s_Marked.load() != 0) {
        Line line;
        AddHead(line, *r, false);
        ReplaceWholeFile(s_MarkerPath, line.text, line.n, 0644, true);
    }
    LetMarkerGo();
}

void Charging(unsigned credits, unsigned creditsBefore)
{
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r == nullptr) return;
    r->creditsBefore = creditsBefore;
    r->credits = credits;
    r->charging = credits != 0 ? 1 : 0;
    RewriteHead();
}

void Charged()
{
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r == nullptr || r->charging.exchange(0) == 0) return;
    RewriteHead();
}

void EntryRuns(bool running)
{
    s_EntryRunning = running ? 1 : 0;
}

void Unloading()
{
    CodeRecord* r = RecordOfLoad(s_Current.load());
    if (r == nullptr) return;
    RecordCurrentCode();
    r->unloaded = 1;
    s_UnloadingNow = 1;
    TakeBackProcessState();
    if (mouse_callback != s_MachineCallbacks.mouse) mouse_callback = s_MachineCallbacks.mouse;
    if (keyboard_callback != s_MachineCallbacks.keyboard) keyboard_callback = s_MachineCallbacks.keyboard;
    if (keyboard_ucallback != s_MachineCallbacks.ukeyboard) keyboard_ucallback = s_MachineCallbacks.ukeyboard;
    if (keyboard_lowlevel_callback != s_MachineCallbacks.lowlevel)
        keyboard_lowlevel_callback = s_MachineCallbacks.lowlevel;
    if (!_timer_installed) return;
    auto inModule = [r](uintptr_t at) {
        for (int s = 0; s < r->segments.load(); ++s)
            if (at >= r->begin[s] && at < r->end[s]) return true;
        return false;
    };
    for (int i = 0; i < MAX_TIMERS; ++i) {
        TIMER_QUEUE& t = _timer_queue[i];
        if (t.proc != nullptr && inModule(reinterpret_cast<uintptr_t>(t.proc)))
            remove_int(t.proc);
        else if (t.param_proc != nullptr && inModule(reinterpret_cast<uintptr_t>(t.param_proc)))
            remove_param_int(t.param_proc, t.param);
    }
}

void Unmark()
{
    // What its destructors changed as it was unloaded goes too.
    if (s_Current.load() != 0) TakeBackProcessState();
    s_UnloadingNow = 0;
    // An end on its way owns the marker.
    if (!HoldMarker()) return;
    s_Marked = 0;
    s_Current = 0;
    unlink(MachinePath(machine::kModuleRunMarker).c_str());
    LetMarkerGo();
}

} // namespace ModuleWatch

void ModuleHeldTheStop()
{
    // Only an entry that runs could have seen the request.
    if (s_EntryRunning.load() == 0) return;
    // The stop's handler runs on whatever thread the signal reached.
    RecordEnd("stop", false, 0, true);
}

namespace {

// The marker's first line as read back: the step, the module number, what
// its play was charged and the module file (as shown).
struct MarkerHead {
    bool after = false;
    bool check = false;
    int number = 0;
    unsigned credits = 0;
    // A charge the marker named before it was saved, and the credits saved
    // before it.
    bool charging = false;
    unsigned creditsBefore = 0;
    std::string file;
};

bool ReadHead(const char* line, MarkerHead& head)
{
    char step[24] = "";
    int at = 0;
    if (sscanf(line, "%23s %d %u%n", step, &head.number, &head.credits, &at) != 3 || at == 0) return false;
    if (line[at] == '/') {
        int more = 0;
        if (sscanf(line + at, "/%u%n", &head.creditsBefore, &more) != 1 || more == 0) return false;
        head.charging = true;
        at += more;
    }
    if (line[at] != ' ') return false;
    while (line[at] == ' ') ++at;
    const char* kind = step;
    head.after = strncmp(step, kStepAfter, sizeof kStepAfter - 1) == 0;
    if (head.after) kind += sizeof kStepAfter - 1;
    head.check = strcmp(kind, kStepCheck) == 0;
    if (!head.check && strcmp(kind, kStepRun) != 0) return false;
    head.file = line + at;
    while (!head.file.empty() && (head.file.back() == '\n' || head.file.back() == '\r')) head.file.pop_back();
    return !head.file.empty();
}

const char* ModuleRole(int number)
{
    return number == MODULE_IDLE    ? "the attract module"
        : number == MODULE_MELVEX   ? "the jukebox module"
        : number == MODULE_BACKROOM ? "the operator setup"
        : number == MODULE_QUICKOP  ? "the quick operator menu"
                                    : nullptr;
}

std::string Credits(unsigned n)
{
    return std::to_string(n) + (n == 1 ? " credit" : " credits");
}

// What the play was charged. A charge the marker named before its save is
// told from the credits now held (read from disk at a start): the credits
// before it, less the charge, when it was saved; as before when not.
std::string ChargeSaid(const MarkerHead& head)
{
    if (head.number < 0) return std::string();
    if (head.credits == 0) return "; its play was not charged";
    if (!head.charging) return "; its play was charged " + Credits(head.credits);
    const unsigned now = NVRAMData.Credits;
    if (now == head.creditsBefore)
        return "; its play was not charged (the charge of " + Credits(head.credits) + " was not saved)";
    if (now + head.credits == head.creditsBefore) return "; its play was charged " + Credits(head.credits);
    return "; its play was being charged " + Credits(head.credits) + ", which the saved credits do not tell ("
        + std::to_string(head.creditsBefore) + " before the charge, " + std::to_string(now) + " now)";
}

} // namespace

void ReportModuleThatStoppedTheMachine()
{
    // Every thread the machine starts from now on is watched from its birth.
    WatchModuleEnds();
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    struct stat st;
    if (lstat(marker.c_str(), &st) != 0) return;
    if (S_ISLNK(st.st_mode)) {
        // Never read through: the next marker would replace it anyway.
        unlink(marker.c_str());
        ReportDamagedFile(machine::kModuleRunMarker, "a link, not read", "it is removed");
        return;
    }
    FILE* f = OpenStreamNoFollow(marker, O_RDONLY, 0644, "r");
    if (f == nullptr) return;
    char line[1200] = "", ended[64] = "";
    const bool read = fgets(line, sizeof line, f) != nullptr;
    if (read && fgets(ended, sizeof ended, f) == nullptr) ended[0] = '\0';
    fclose(f);
    unlink(marker.c_str());
    MarkerHead head;
    if (!read || !ReadHead(line, head)) return;
    const std::string path = Shown(head.file);

    // How the program saw the module end, or nothing (a power cut, a kill).
    char how[16] = "";
    int code = 0, nameAt = 0;
    // Another thread than the machine's: the front end's own, or one where
    // the module's code ran, or one the module started.
    const char* other = nullptr;
    const char* whose = nullptr;
    for (const char* w : {kOtherThread, kModuleCode, kModuleThread, kUnloading}) {
        const std::string start = std::string(kEnded) + " " + w + " ";
        if (strncmp(ended, start.c_str(), start.size()) == 0) {
            other = ended + start.size();
            whose = w;
        }
    }
    // Its destructors, on the machine's thread as it unloaded the module.
    const bool unloading = whose == kUnloading;
    const bool otherThread = other != nullptr && !unloading;
    const bool ownThread = whose == kOtherThread;
    const bool moduleCode = whose == kModuleCode;
    const int fields = other != nullptr ? sscanf(other, "%15s %d %n", how, &code, &nameAt)
                                        : sscanf(ended, "ended %15s %d", how, &code);
    std::string cause;
    if (fields == 2 && strcmp(how, "signal") == 0) {
        const char* name = code == SIGSEGV ? "SIGSEGV"
            : code == SIGBUS               ? "SIGBUS"
            : code == SIGILL               ? "SIGILL"
            : code == SIGFPE               ? "SIGFPE"
            : code == SIGABRT              ? "SIGABRT"
            : code == SIGTRAP              ? "SIGTRAP"
            : code == SIGSYS               ? "SIGSYS"
                                           : nullptr;
        cause = "crashed (" + (name ? std::string(name) : "signal " + std::to_string(code)) + ")";
    } else if (fields == 2
        && (strcmp(how, "exit") == 0 || strcmp(how, "_exit") == 0 || strcmp(how, "_Exit") == 0
            || strcmp(how, "quick_exit") == 0)) {
        cause = "called " + std::string(how) + "(" + std::to_string(code) + ")";
    } else if (!otherThread && !head.after && fields >= 1 && strcmp(how, "stop") == 0) {
        cause = "did not return when the machine was asked to stop";
    }
    // Code left running is only ever told by how it ended.
    if (head.after && !otherThread) cause.clear();
    bool blamed = !cause.empty();
    if (unloading && !cause.empty()) cause += " as it was unloaded";
    std::string thread = otherThread && nameAt > 0 ? std::string(other + nameAt) : std::string();
    while (!thread.empty() && (thread.back() == '\n' || thread.back() == '\r')) thread.pop_back();
    const std::string named = thread.empty() ? std::string() : " (" + Shown(thread) + ")";
    const char* left = head.after ? ", left running after the module was unloaded" : "";
    if (blamed && ownThread) {
        // The front end's own thread, by its name (which the front end gave).
        cause = "a thread of the machine's own" + named + " " + cause;
        blamed = false;
    } else if (blamed && moduleCode) {
        cause = "it " + cause + " in its own code on another thread" + named + left;
    } else if (blamed && otherThread) {
        cause = "it " + cause + " on a thread it started" + named + left;
    } else if (blamed) {
        cause = "it " + cause;
    }
    if (head.after && !blamed) return;
    const char* verb = head.after ? "the machine stopped after "
        : cause.empty()           ? "the machine went off while "
                                  : "the machine stopped while ";

    std::string what;
    if (head.check) {
        what = verb + std::string("it loaded this module to check it before ") + GameName(head.number)
            + " started; nothing was charged";
    } else {
        const char* role = ModuleRole(head.number);
        what = verb + std::string("this module ran as ") + (role ? std::string(role) : GameName(head.number))
            + ChargeSaid(head);
    }
    if (!blamed) {
        // Switched off, killed from outside or ended by the front end's own
        // thread: which module ran is worth knowing (a charged play cut
        // short), but it did nothing wrong.
        ReportDamagedFile(path, cause.empty() ? what : what + "; " + cause, "nothing shows the module at fault", false);
        return;
    }
    ReportDamagedFile(path, what + "; " + cause,
        head.number >= 0 ? "the machine offers the game still: take it out of service if this happens again"
                         : "the machine runs the module still: have it looked at if this happens again",
        false);
}

std::string ModuleRunningNow()
{
    // The marker says it as the module's run began, whichever thread asks.
    if (s_Marked.load() == 0) return std::string();
    FILE* f = OpenStreamNoFollow(s_MarkerPath, O_RDONLY, 0644, "r");
    if (f == nullptr) return std::string();
    char line[1200] = "";
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    MarkerHead head;
    if (!read || !ReadHead(line, head)) return std::string();
    std::string what;
    if (head.check) {
        what = head.file + " was loaded to check it before " + GameName(head.number) + " started; nothing was charged";
    } else {
        const char* role = ModuleRole(head.number);
        what = head.file + " ran as " + (role ? std::string(role) : GameName(head.number)) + ChargeSaid(head);
    }
    return what + "; nothing shows the module at fault";
}
