/*
 * Wraps Linux port I/O; PortOpen must succeed on a thread before it uses PortIn or PortOut, or the
 * access faults.
 */
#include "PortBoard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/io.h>

bool PortOpen()
{
    // Six ports from 0x228 reach 0x22D.
    if (ioperm(PORT_INPUTS_HIGH, 6, 1) != 0) {
        fprintf(stderr, "cabkit: no access to the I/O ports: %s\n", strerror(errno));
        return false;
    }
    return true;
}

void PortClose()
{
    ioperm(PORT_INPUTS_HIGH, 6, 0);
}

unsigned char PortIn(unsigned port)
{
    return inb((unsigned short)port);
}

void PortOut(unsigned port, unsigned char value)
{
    outb(value, (unsigned short)port);
}
