// Fitting a text into its box. A text at its nominal size can stand wider
// or taller than the box it is drawn in (translations run long, the engine's
// fonts run wide), and the engine would cut what does not fit. So a text
// keeps its size when it fits; otherwise its size steps down until the
// whole text fits, but never below a size a player can read at arm's
// length; only there is it cut, at a character, and ends in an ellipsis.
// Lines break between words; a word is parted (with a hyphen, at a break a
// reader accepts: AcceptedBreak.h) only when the whole text would otherwise
// stand below the legible minimum, and then at the largest size at or above
// it that the parted text fits. A size given below the legible minimum is
// raised to it wherever the text fits its box at the minimum. A single
// line in a box as tall as its letters (a strip of capitals) fits at the
// minimum when its ink does, rather than stand below it: the render then
// places it by its ink.
//
// With the program report on, every text that had to be drawn smaller or
// cut is reported ("text shrunk ..." / "text cut ..."), and a text placed
// partly outside the screen "text offscreen ...", so the census and the
// tests find them without reading pixels.
#pragma once

#include <string>

#include "TextDesc.h"

class TextSystem;

// The smallest height in pixels a fitted text is drawn at.
constexpr int kLegibleTextPixels = 10;

// The legible minimum: the smallest size, in pixels, a player at the
// cabinet reads at a glance (capitals about 9 pixels high). A text that
// would stand below it is parted over more lines first; one drawn below it
// all the same is reported ("text below the legible minimum ...").
constexpr int kLegibleMinimumPixels = 12;

// The smallest point size at which a font name draws at the legible
// minimum (fonts differ: "menu" draws at less than half its points).
int LegiblePointSize(const char* fontName);

enum class TextFitVerdict { Fits, Shrunk, Cut };

// Steps desc's point size down from its own, one point at a time, until the
// text fits w x h (a wrapping description wrapped at w, as the render would)
// or the size is down to minPoints (and never below the legible floor,
// unless desc starts below it). The fitted description is left set on the
// engine. Reports nothing.
TextFitVerdict FitTextDesc(
    TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, int minPoints = 1);

// FitTextDesc, then, when that leaves the text below the legible minimum,
// the text with words parted at accepted breaks if that lets it stand at or
// above it; when even the floor does not fit, the text cut to what fits
// with an ellipsis after it. The text to draw is returned (markup tags and
// character references are never split). Reports what it did.
std::string FitTextToBox(
    TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, TextFitVerdict* verdict = nullptr);

// Reports a text of box w x h placed at x, y when the screen's edge (sw x
// sh) cuts it: part of it shows, part lies outside. One wholly outside is
// parked there (closed pop-ups, screens slid away) and is not reported;
// the same text at the same place is reported once. Cheap when the report
// is off.
void ReportTextPlacement(const char* text, int x, int y, int w, int h, int sw = 640, int sh = 480);

// Reports a text of box w x h at x, y that another thing on the screen
// spoils ("text overlap ... with <with>"): a control's face or frame it runs
// over, a text it stands against, a picture drawn over some of its letters.
// The same text, place and neighbour are reported once.
void ReportTextOverlap(const char* text, int x, int y, int w, int h, const char* with);

// Reports a text of box w x h at x, y whose letters stand on a ground of
// nearly their own colour ("text on a background of nearly its colour
// ..."), with the contrast ratio of the two; a caption painted into a
// picture names the picture ("painted into <picture>"). Told once a text
// and screen; a painted caption as often as the text check says it (once a
// look at the screen).
void ReportTextContrast(const char* text, int x, int y, int w, int h, double ratio, const char* paintedInto = nullptr);

// Says that the captions painted into a picture were weighed on the screen
// ("text weighed painted into <picture> screen <screen>"): a census that
// walks to a face shown for a moment (a button lit, pressed) waits on it
// before it reads what the check found there. The text check says it once
// a picture between two looks at the screen.
void ReportPaintedWeighed(const char* picture);

// Says that a text or picture shown for a moment (due to hide or change at
// an instant to come: a message flashed for 800 ms) was weighed against its
// neighbours while it stood ("text weighed for a moment "<text>" screen
// <screen>", a picture as "picture <name>"): a census that shoots the
// flash waits on it. Told once a look at the screen.
void ReportWeighedForAMoment(const char* text, bool picture);

// Says which words a text at rest on the screen reads ("text shown
// "<text>" box WxH at X,Y screen <screen>"): a walk that changes the
// language reads the words instead of guessing from changed pixels. Told
// once a text, place and screen.
void ReportTextShown(const char* text, int x, int y, int w, int h);

// Reports a text picture (ink in rows inkY..inkY+inkH-1 and columns
// inkX..inkX+inkW-1 of it) of which the part at sx, sy, w x h is copied
// into a window ("text windowed ..."): a scrolled text shows part of
// itself at a time, and what never shows is cut for the player. Told once
// a text and part.
void ReportTextWindowed(const char* text, int sx, int sy, int w, int h, int inkX, int inkY, int inkW, int inkH);

// A window picture is being put on the screen from its compressed form
// (fromCompressed) or its plain pixels: reports the part of a text that
// form holds, so what is told is what the player is shown, not what was
// last copied into the window.
class Bitmap;
void TellTextWindowDrawn(const Bitmap* window, bool fromCompressed);

// Reports a control (what, with its place and what hides it) that another
// control or a panel covers in part ("control covered ..."). Told once a
// line and screen.
void ReportControlCovered(const char* what);

// Reports a text of box w x h at x, y that is a key of the phrase table
// `table` with no entry in `language` (its column title): the player reads
// the key itself ("text untranslated ..."). Told once a text, language and screen.
void ReportPhraseKeyShown(const char* text, int x, int y, int w, int h, const char* table, const char* language);
// Reports a text of box w x h at x, y whose line `phrase` reads a phrase of
// `table` in English while the language current (its column title) is
// another: `entry` is what the table gives it there, null for nothing.
void ReportPhraseShownInEnglish(const char* text, const char* phrase, int x, int y, int w, int h, const char* table,
    const char* language, const char* entry);

// The name prefix of a picture that holds a rendered text (given only while
// the report is on); a sprite showing one reports where it places it.
constexpr const char* kTextPictureMark = "text:";

// The screen the texts drawn from now on belong to, named in their report
// lines; null or "" when unknown. The name is copied.
void SetTextReportScreen(const char* name);
// The screen named last ("" when unknown).
const char* TextReportScreen();
