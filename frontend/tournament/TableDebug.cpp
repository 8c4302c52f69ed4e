#include "TableDebug.h"

#include <cstdarg>
#include <cstdio>

// Bound weakly: the table sources are also built into programs without the
// core library (tests, tools/dbfdump).
void WriteDebugInfo(const char* format, ...) __attribute__((weak));

void TableDebugInfo(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (WriteDebugInfo) {
        WriteDebugInfo("%s", text);
    } else {
        printf("WriteDebugInfo: %s\n", text);
        fflush(stdout);
    }
}
