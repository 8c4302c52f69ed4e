// The machine's FLI/FLC player: several animations open at once, each in a
// slot of the player's table.
//
// A caller addresses an animation by a block it owns whose first bytes are
// the file path, NUL-terminated within 255 bytes (a char buffer, or the
// Name field that starts an animation handle). The player keys its slots by
// that path: opening a path that is already open restarts it, and every
// other call finds the slot by the path, so two callers naming the same
// file share one animation.
//
// Pass a writable char* (the block itself). allegro.h declares a
// single-animation player with the same names taking const char*; a const
// argument to open_fli or play_fli would reach that one instead.
//
// Frames decode into an 8-bit bitmap and a 256-entry palette (components
// 0..63) owned by the player: they stay valid until the animation is closed
// or reopened; callers must not destroy them. Allegro must be installed
// first. Call from one thread only.
#pragma once
#include <allegro.h>

// Slots in the table; get_flic_index answers this when a name is not open.
constexpr int FLI_SLOTS = 106;

// Opens the animation (or restarts it from the beginning when it is already
// open): 0 on success, FLI_ERROR when the file is missing or unusable or the
// table is full (the reason goes to standard error).
int open_fli(char* anim);
// Decodes the next frame; with loop set the frame after the last is the
// first. 0 on success, FLI_EOF after the last frame without loop,
// FLI_ERROR on a damaged frame (the animation then stays stopped until
// reopened), FLI_NOT_OPEN when the name is not open.
int next_fli_frame(char* anim, int loop);
// The current frame and its palette; null when the name is not open.
BITMAP* get_fli_bitmap(char* anim);
RGB* get_fli_palette(char* anim);
// Size, number of frames and time per frame in ms; 0 when not open.
int get_fli_width(char* anim);
int get_fli_height(char* anim);
int get_fli_frame_count(char* anim);
int get_fli_frame_time(char* anim);
// Milliseconds until the next frame is due after the last one decoded
// (0 = due now, or not open).
int get_fli_timer(char* anim);
// The number of the last frame decoded, 1-based; 0 when none or not open.
int get_fli_frame(char* anim);
// The slot the name is open in, FLI_SLOTS when it is not open.
int get_flic_index(char* anim);
// Closes one animation (nothing when not open) / every open animation.
void close_fli(char* anim);
void close_all_fli();
// Plays the animation from its start into bmp at 0, 0, one frame per frame
// time, through the frame's palette when bmp is not 8-bit. callback, when
// given, runs after every frame; a non-zero result stops the play and is
// returned. With loop set it plays until the callback stops it. The
// animation is closed afterwards. 0 when it played to the end.
int play_fli(char* anim, BITMAP* bmp, int loop, int (*callback)());
