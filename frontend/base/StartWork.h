// What the front end's start cost, told once the main menu first stands:
// the process's CPU (every thread's, user and system) and the work behind
// it that does not depend on how busy the host is: the texts fitted and
// those answered from the kept fits, the measurements made, the bytes read
// and the pages first touched. The league benchmark reads it beside its own
// and an outside measurement.
#pragma once

// Writes the report's "start ..." line, once per run (nothing when the
// report is off).
void ReportStartWork();
