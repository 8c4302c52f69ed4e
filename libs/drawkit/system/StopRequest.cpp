/*
 * Defines StopRequest's one shared atomic, which starts at zero.
 */
#include "StopRequest.h"

std::atomic<int> StopRequest::Signal_{0};
