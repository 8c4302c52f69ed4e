// The machine root. Every absolute path of the system (/var/config,
// /var/orvel, /usr/local/share/orvel, ...) is spelled through MachinePath so
// that a whole machine can live under one folder: the environment variable
// KORBA_ROOT names that folder; unset or empty, the real root is used.
// Nothing else in the tree may build an absolute path on its own.
#pragma once
#include <string>

// The folder put in front of every absolute path ("" for the real root).
// Read from the environment on every call, so a test may switch roots.
std::string MachineRoot();

// MachinePath("/var/config/nvram.dat") -> "$KORBA_ROOT/var/config/nvram.dat".
// A relative path is returned unchanged: it is relative to the working
// folder, not to the machine.
std::string MachinePath(const char* absolute);
std::string MachinePath(const std::string& absolute);

// Copies MachinePath(absolute) into out (size bytes, always terminated) for
// callers that keep C buffers; returns false when it had to be cut short.
bool MachinePathInto(const char* absolute, char* out, size_t size);

// Makes the folder with exactly the given mode and every missing parent
// with 0755, whatever the umask; folders that exist keep their mode. True
// when the folder exists afterwards. Takes a path already under the machine
// root.
bool MakeFolders(const std::string& path, unsigned mode = 0755);
