// The machine's error log: the file the operator reads and empties in the
// diagnostics. What an operator must act on (a lost settings file, a data
// file missing or damaged) goes there and to standard error alike, so that
// neither a technician at the console nor an operator at the menus misses
// it.
#pragma once
#include <string>

// Writes `text` as one line to standard error and appends it, stamped with
// the local time, to the error log. The log is never written through a link.
void ReportToErrorLog(const std::string& text);

// One line for a data file the machine could not use as it stands:
// "<file>: <fault>; <instead>", e.g. "/var/config/hardware.cfg: empty; the
// machine uses the standard hardware settings". `file` is the machine's own
// name for it (as in MachinePaths.h; a path under the machine root is
// shown without the root). Said once per file and fault in a run,
// however often the file is read again, unless `once` is false (for a file
// whose every reading the operator must hear of).
void ReportDamagedFile(const std::string& file, const std::string& fault, const std::string& instead, bool once = true);
