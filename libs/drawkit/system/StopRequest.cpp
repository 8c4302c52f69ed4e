#include "StopRequest.h"

volatile std::sig_atomic_t StopRequest::Signal_ = 0;
