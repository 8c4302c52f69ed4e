/*
 * Defines OwnEnd's two shared atomics, starting at zero and null.
 */
#include "OwnEnd.h"

std::atomic<int> OwnEnd::Declared_{0};
std::atomic<void (*)()> OwnEnd::Watcher_{nullptr};
