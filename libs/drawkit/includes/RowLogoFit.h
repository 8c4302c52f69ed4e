// How the main menu's price list and high-score list fit a game logo into a
// row: the one rule for the menu that draws them and for the stand-in art,
// whose titles must still read where the lists shrink the logo.
#pragma once

#include <algorithm>
#include <cstdint>

// The part of a row a logo may cover.
struct RowLogoBox {
    int maxW, maxH;
};

// A price row's logo stands inside its tile, this far from its sides and
// top, above the price written from row 55 of the tile.
constexpr int kPriceLogoInset = 2, kPriceLogoTop = 4, kPriceTextY = 55;
// A high-score row keeps its logo, name and score this far from its sides
// (clear of the page arrows), the logo no taller than 52 rows.
constexpr int kHighScoreRowInset = 4, kHighScoreLogoH = 52;

// The box of a price row `rowW` pixels wide (its row picture's width).
inline RowLogoBox PriceRowLogoBox(int rowW)
{
    return {rowW - 2 * kPriceLogoInset, kPriceTextY - kPriceLogoTop - kPriceLogoInset};
}

// The box of a high-score row `rowW` pixels wide.
inline RowLogoBox HighScoreRowLogoBox(int rowW)
{
    return {rowW - 2 * kHighScoreRowInset, kHighScoreLogoH};
}

// The sprite scale (16.16) a logo w x h is drawn at in `box`: smaller where
// it is larger than the box, whole (0x10000) where it fits.
inline int32_t RowLogoScale(int w, int h, RowLogoBox box)
{
    if (w <= 0 || h <= 0 || (w <= box.maxW && h <= box.maxH)) return 0x10000;
    const double scale = std::min(static_cast<double>(box.maxW) / w, static_cast<double>(box.maxH) / h);
    return static_cast<int32_t>(scale * 0x10000);
}

// The pixels a sprite at `scale` gives its picture's `size` (what it hands
// the picture's SetScale): the compositor shrinks the picture to that.
inline int RowLogoShown(int32_t scale, int size)
{
    return static_cast<int>((static_cast<int64_t>(scale) * size) >> 16);
}
