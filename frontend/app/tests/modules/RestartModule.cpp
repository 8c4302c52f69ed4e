// A module that has the machine restart itself, as an attract module does
// when it finds its modem dead: at once through the dead-modem restart
// (KORBA_TEST_RESTART=dead-modem), or through a call the broken modem
// refuses, which the machine answers with its automatic restart
// (=broken-modem). Without either it waits, as a module in its show, until
// the process ends around it (=wait), noting that it does. Only the entries the machine exports
// for the attract module.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" void NT_Idle_Dead_Modem_Reboot();
extern "C" unsigned char NT_Idle_Connect_To_Server();
extern uint8_t g_broken_count;

extern "C" int __EntryPoint()
{
    const char* how = std::getenv("KORBA_TEST_RESTART");
    if (how != nullptr && std::strcmp(how, "dead-modem") == 0) NT_Idle_Dead_Modem_Reboot();
    if (how != nullptr && std::strcmp(how, "broken-modem") == 0) {
        // As many failed recoveries as the machine tolerates.
        g_broken_count = 20;
        NT_Idle_Connect_To_Server();
    }
    if (how != nullptr && std::strcmp(how, "wait") == 0) {
        // Noted in the machine folder, so a test knows the entry runs.
        const char* root = std::getenv("KORBA_ROOT");
        if (FILE* f = std::fopen((std::string(root ? root : "") + "/waiting").c_str(), "w")) std::fclose(f);
        for (int i = 0; i < 6000; ++i) usleep(10000);
    }
    return 0;
}
