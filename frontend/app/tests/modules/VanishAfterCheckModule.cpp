// A game module that is replaced as its check's load returns, as an update
// might replace it between the check and the run: its constructor takes its
// own file (installed as Jokers Wild's, jokers.so) away
// (KORBA_TEST_VANISH=gone), puts a file that does not load in its place
// (=broken) or a FIFO, whose open would wait for a writer for good (=fifo).
// Its entry notes that it ran.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
__attribute__((constructor)) void TakeMyFileAway()
{
    const char* root = std::getenv("KORBA_ROOT");
    const std::string me = std::string(root ? root : "") + "/usr/local/lib/orvel/jokers.so";
    const char* how = std::getenv("KORBA_TEST_VANISH");
    unlink(me.c_str());
    if (how != nullptr && std::strcmp(how, "fifo") == 0) mkfifo(me.c_str(), 0644);
    if (how != nullptr && std::strcmp(how, "broken") == 0)
        if (FILE* f = std::fopen(me.c_str(), "w")) {
            std::fputs("not an object file any more\n", f);
            std::fclose(f);
        }
}
} // namespace

extern "C" int __EntryPoint()
{
    const char* root = std::getenv("KORBA_ROOT");
    if (FILE* f = std::fopen((std::string(root ? root : "") + "/vanished-module-ran").c_str(), "w")) std::fclose(f);
    return 0;
}
