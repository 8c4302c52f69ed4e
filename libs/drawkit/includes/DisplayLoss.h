// The X server going away under the running program (restarted, crashed,
// stopped beside it by a shut-down). The thread that meets the closed
// connection hands the end to the main thread, which ends the program at its
// next world frame, between whole steps, with the settings saved as a frame
// saves them; a main thread inside a call to the display itself (or meeting
// the closed connection in the middle of its own drawing) cannot, and then
// only the money is saved, laid over the last whole save. Either way the error log
// says once that the display was lost and what ran, and the process ends
// with status 1, the end declared the front end's own.
#pragma once
#include <string>

// The host's words for what ran when the display was lost ("" for nothing
// worth saying), added to the error log's line. Called once, on the thread
// that ends the program, after the main thread has stopped or while it is
// held.
void SetDisplayLossNote(std::string (*note)());

// Ends the program here when the display was lost: called by every world
// frame on the main thread, before the frame touches the display.
void EndIfDisplayLost();
