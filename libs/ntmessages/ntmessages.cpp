/*
 * Keeps one text per code, filled from net_error and then overlaid with the lines of an optional
 * file; the first lookup loads the table if nothing has yet.
 */
#include "ntmessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MachineRoot.h"
#include "modemkit.h"

namespace {

std::string g_texts[NET_ERROR_COUNT];
bool g_loaded = false;

} // namespace

void NT_Translate_Init()
{
    // Refilling from net_error first lets a reload drop texts that the file no longer gives.
    for (int i = 0; i < NET_ERROR_COUNT; i++) g_texts[i] = net_error[i];
    g_loaded = true;
    FILE* f = fopen(MachinePath("/usr/local/share/orvel/translations/ntmessages.txt").c_str(), "r");
    if (!f) return;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        char* end = nullptr;
        long code = strtol(line, &end, 10);
        if (end == line || code < 0 || code >= NET_ERROR_COUNT) continue;
        while (*end == ' ' || *end == '\t') end++;
        end[strcspn(end, "\r\n")] = 0;
        bool printable = true;
        for (const char* c = end; *c; c++) printable = printable && (unsigned char)*c >= 32;
        if (printable && *end) g_texts[code] = end;
    }
    fclose(f);
}

const char* NT_Get_Translation(int n)
{
    if (!g_loaded) NT_Translate_Init();
    if (n < 0 || n >= NET_ERROR_COUNT) return "";
    // Points into g_texts, so a reload can invalidate it.
    return g_texts[n].c_str();
}
