// Port access to the parallel I/O board, built only with KORBA_REAL_IOPORTS.
//
// The board's ports, as this library reads them (the machine documents only
// the output port 0x22C; the input layout is this library's):
//   0x228 in   cabinet inputs 7-8 (bits 0-1)      -> IO[1]
//   0x229 in   cabinet inputs 1-6 (bits 0-5)      -> IO[2]
//   0x22A in   coin inputs: bits 0-5 channels 0-5 (a coin on each rising
//              edge), bit 7 coin jam
//   0x22B in   DIP switch bank 1                  -> IO[8]
//   0x22C out  bits 0-1 coin lockouts (1 = coins accepted), bit 7 meter 1
//   0x22D in   DIP switch bank 2                  -> IO[9]
#pragma once

enum : unsigned {
    PORT_INPUTS_HIGH = 0x228,
    PORT_INPUTS_LOW = 0x229,
    PORT_COINS = 0x22A,
    PORT_DIP1 = 0x22B,
    PORT_OUTPUT = 0x22C,
    PORT_DIP2 = 0x22D,
};

// Asks for access to 0x228..0x22D for the calling thread; false (with the
// reason on stderr) when refused.
bool PortOpen();
void PortClose();
unsigned char PortIn(unsigned port);
void PortOut(unsigned port, unsigned char value);
