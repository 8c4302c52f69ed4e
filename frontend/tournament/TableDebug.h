// The one place where the table files reach the core's debug output. The
// player table's repair messages go to the core's WriteDebugInfo when the
// core is linked in; table tests and the dump tool run without the core and
// get the same line on standard output.
#pragma once

void TableDebugInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
