// Draws one piece of the content table: a picture as a Canvas, or the
// frames of an animation. Everything is drawn from the row's look, label
// and hue, so the same row always gives the same picture.
#pragma once
#include <string>
#include <vector>

#include "AcceptedBreak.h"
#include "Canvas.h"
#include "ContentTable.h"
#include "ListSampling.h"
#include "PaintedTexts.h"

// A still picture (every look except Preview and Postgame); for numbered
// families the frame number of the file picks the frame (loader fill,
// sparkle size).
Canvas PaintPicture(const ContentFile& file);

// The frames of an animation look (Preview, Postgame).
std::vector<Canvas> PaintAnimation(const ContentFile& file);

// The hue a row uses: its own, or one spread out by game number.
int HueOf(const ContentFile& file);

// The lines of the labels painted into a picture where the painter chose
// how to break them (the side-bar buttons' and the game logos' columns), in
// the order painted; a line that ends in '-' goes on inside a word.
std::vector<std::string> PaintedLines(const ContentFile& file);

// Where a picture carries text painted into it that the machine's text
// check is to see (the game logos' titles, the master picture's title):
// each line's box, outline included, in the picture's pixels. The
// generator writes them beside the picture (PaintedTexts.h); the second
// form paints the picture and gives them at once.
std::vector<PaintedText> PaintedTexts(const ContentFile& file);
Canvas PaintPicture(const ContentFile& file, std::vector<PaintedText>* texts);

// How the price list and the high-score list shrink a picture w x h: the
// main menu fits a logo into the row pictures of this table
// ("main/options/pricewin", "main/options/hiscrwin") by RowLogoFit.h, and
// the compositor shrinks it by the steps (16.16) the picture's scaled size
// gives, across and down.
struct ListShrink {
    const char* list;
    int shownW, shownH;
    int64_t xs, ys;
};
std::vector<ListShrink> ListShrinks(int w, int h);

// The letters of a logo's title: the pixels its white covers at least a
// quarter (a light rim reads as part of the letter), `with` the logo painted
// with the title and `without` the same logo without it.
std::vector<char> TitleLetters(const Canvas& without, const Canvas& with);

// Where `list` shows the logo painted `with` its title shrunk, two of the
// title's letters running into one (LettersRunTogether). The painter places
// its titles by this and the tests hold them to it, so both count the same
// pixels as letters.
LetterMerge TitleRunsTogether(const Canvas& without, const Canvas& with, const ListShrink& list);
