// What the network poll asks of the machine-to-machine challenge link.
#pragma once

// True when another machine challenged this one; *game is then the game.
bool CheckForChallenge(unsigned char* game);
