// How the price list and the high-score lists show a game logo shrunk: the
// compositor drops whole rows and columns, and a clear column between two
// letters that it drops joins them into one blot. The painter keeps its
// titles clear of that and the tests look for it, both by these rules.
#pragma once
#include <cstdint>
#include <vector>

// The source rows a picture shrunk by `step` (16.16) shows: its first row,
// then the next each time the step, summed for each row, passes one.
std::vector<int> ShrunkRows(int from, int64_t step);

// The source columns of one row (`drawn` set where the picture is not
// clear) shrunk by `step`, screen column by screen column (-1 where nothing
// is drawn): each run of drawn pixels is a span of its own, its sum starting
// afresh at the span's first pixel, which the step passes over before the
// first column is drawn; a clear run moves the pen on by its scaled width.
std::vector<int> ShrunkColumns(const std::vector<char>& drawn, int64_t step);

// Labels the runs of set pixels from 1 up, 0 where unset: pixels joined at
// a corner too, or (`corners` false) only side by side.
std::vector<int> PixelRuns(const std::vector<char>& set, int w, int h, bool corners);

// Two letters of a picture w x h (`ink` set on the letters' own pixels,
// `drawn` on every pixel it does not leave clear) running into one where it
// is shown shrunk by `step`: a run of letter pixels on the screen, side by
// side (a corner alone joins no two letters there, where their outlines
// meet), made of two letters. The number of such screen pixels, and the
// first one's source. `xs` shrinks the columns, `ys` the rows.
struct LetterMerge {
    int pixels = 0, x = 0, y = 0;
};
LetterMerge LettersRunTogether(
    const std::vector<char>& ink, const std::vector<char>& drawn, int w, int h, int64_t xs, int64_t ys);
