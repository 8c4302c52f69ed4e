// The generated front-end content, read back through the machine's own
// loaders: a machine is laid out once (core data, then the content) and
// every file the content table names must load at the size the table gives.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

#include "Canvas.h"
#include "ContentTable.h"
#include "GameList.h"
#include "ListSampling.h"
#include "ImageFiles.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuArtMachine.h"
#include "Painter.h"
#include "flic.h"

namespace {

struct BitmapDeleter {
    void operator()(BITMAP* b) const
    {
        if (b) destroy_bitmap(b);
    }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

std::vector<GameEntry> Games()
{
    std::vector<GameEntry> games;
    if (MenuArtMachine().empty()) return games;
    std::string messages;
    EXPECT_TRUE(ReadGameList(games, &messages));
    return games;
}

bool EndsWith(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

BitmapPtr LoadPicture(const std::string& path)
{
    std::vector<uint8_t> data;
    if (!ReadImageFile(path, data)) return nullptr;
    if (EndsWith(path, ".pcx")) return BitmapPtr(DecodePCX(data.data(), data.size()));
    if (EndsWith(path, ".img")) return BitmapPtr(DecodeIMG(data.data(), data.size()));
    if (EndsWith(path, ".tga")) return BitmapPtr(DecodeTGA(data.data(), data.size()));
    return nullptr;
}

const ContentFile* FindFile(const std::vector<ContentFile>& files, const std::string& name)
{
    for (const ContentFile& f : files)
        if (f.Name == name) return &f;
    return nullptr;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t LE(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
    return v;
}

// Empty when the sound is a PCM WAV of the length the table gives.
std::string CheckWav(const ContentFile& f)
{
    std::vector<uint8_t> b = ReadAll(f.Path);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0
        || std::memcmp(b.data() + 36, "data", 4) != 0)
        return "no WAV header";
    if (LE(b, 4, 4) != b.size() - 8) return "RIFF size does not match the file";
    if (LE(b, 20, 2) != 1 || LE(b, 22, 2) != 1 || LE(b, 34, 2) != 16) return "not 16-bit mono PCM";
    uint32_t rate = LE(b, 24, 4), data = LE(b, 40, 4);
    if (data != b.size() - 44) return "data size does not match the file";
    uint32_t expected = uint32_t(uint64_t(rate) * uint32_t(f.Row.W) / 1000) * 2;
    if (data != expected) return "length " + std::to_string(data) + " bytes, expected " + std::to_string(expected);
    return std::string();
}

// Pixels in the middle half of a picture whose brightness stands well away
// from the middle's typical brightness: a label's strokes.
int LabelPixels(BITMAP* b)
{
    std::vector<int> lum;
    int x0 = b->w / 4, x1 = b->w * 3 / 4, y0 = b->h / 4, y1 = b->h * 3 / 4;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int c = getpixel(b, x, y);
            lum.push_back(getr16(c) * 3 + getg16(c) * 6 + getb16(c));
        }
    std::vector<int> sorted = lum;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    int median = sorted[sorted.size() / 2];
    return int(std::count_if(lum.begin(), lum.end(), [&](int l) { return std::abs(l - median) > 600; }));
}

// The picture loader reads a name ending in '0' as the first frame of a
// numbered family and folds the names that follow into it (x0 takes x1,
// x2, ...): a game whose art name followed another's that way would lose
// its logo to that game's and never show in the menus.
TEST(MenuArt, NoGamesArtIsFoldedIntoAnothersFamily)
{
    const std::vector<GameEntry> games = Games();
    ASSERT_GE(games.size(), 55u) << "the core data's game list";
    for (const GameEntry& g : games) {
        const std::string& a = g.ArtName;
        size_t digits = a.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(a[digits - 1]))) --digits;
        if (digits == a.size() || a.back() != '0') continue;
        const long first = std::stol(a.substr(digits));
        for (const GameEntry& other : games) {
            const std::string& b = other.ArtName;
            if (&other == &g || b.size() <= digits || b.compare(0, digits, a, 0, digits) != 0) continue;
            const std::string tail = b.substr(digits);
            if (tail.find_first_not_of("0123456789") == std::string::npos && std::stol(tail) > first)
                ADD_FAILURE() << "game " << other.Number << " (" << b << ") is folded into game " << g.Number
                              << "'s logo family (" << a << ")";
        }
    }
}

TEST(MenuArt, EveryTableFileLoadsAtItsSize)
{
    std::vector<GameEntry> games = Games();
    ASSERT_GE(games.size(), 55u) << "the core data's game list";
    std::vector<ContentFile> files = Expand(games);
    std::vector<std::string> faults;
    for (const ContentFile& f : files) {
        struct stat st;
        if (stat(f.Path.c_str(), &st) != 0) {
            faults.push_back(f.Path + ": missing");
            continue;
        }
        if (EndsWith(f.Path, ".wav")) {
            std::string why = CheckWav(f);
            if (!why.empty()) faults.push_back(f.Path + ": " + why);
        } else if (EndsWith(f.Path, ".flc")) {
            std::vector<char> name(f.Path.begin(), f.Path.end());
            name.push_back(0);
            if (open_fli(name.data()) != 0) {
                faults.push_back(f.Path + ": the player cannot open it");
                continue;
            }
            if (get_fli_width(name.data()) != f.Row.W || get_fli_height(name.data()) != f.Row.H
                || get_fli_frame_count(name.data()) < 2)
                faults.push_back(f.Path + ": wrong size or a single frame");
            for (int n = 0; n < get_fli_frame_count(name.data()); ++n)
                if (next_fli_frame(name.data(), 0) != 0) {
                    faults.push_back(f.Path + ": frame " + std::to_string(n + 1) + " does not decode");
                    break;
                }
            close_fli(name.data());
        } else {
            BitmapPtr b = LoadPicture(f.Path);
            if (!b)
                faults.push_back(f.Path + ": the loader rejects it");
            else if (b->w != f.Row.W || b->h != f.Row.H)
                faults.push_back(f.Path + ": " + std::to_string(b->w) + " x " + std::to_string(b->h) + ", table says "
                    + std::to_string(f.Row.W) + " x " + std::to_string(f.Row.H));
        }
    }
    for (const std::string& s : faults) ADD_FAILURE() << s;
    // Every game of the list has its logo, network pictures and preview.
    EXPECT_GE(files.size(), ContentTable().size() + 4 * games.size() - 4);
}

TEST(MenuArt, LabelledPicturesShowTheirLabel)
{
    std::vector<ContentFile> files = Expand(Games());
    struct Case {
        const char* name;
        bool labelled;
        int x = 0, y = 0, w = 0, h = 0; // a key inside the picture, or the whole
    };
    const Case cases[] = {
        {"main/cats/action", true},
        {"main/cats/quizword", true},
        {"game/buttons/p1butt", true},
        {"game/buttons/p2butta", true},
        {"game/logos/demo", true},
        {"tandemix/accept", true},
        {"main/buttons/language/german", true},
        // The lock keypad's help key: nothing but its picture says what it is.
        {"shutdown/keypad", true, 341, 21, 51, 81},
        // Buttons whose caption the screens draw themselves: plain, so the
        // check above is seen to tell a label from a gradient.
        {"main/buttons/button01", false},
        {"game/buttons/gamebutt", false},
        {"tandemix/withdraw", false},
        {"tandemix/startnow1", false},
        // The coin prompt's plate: the program writes the message over it,
        // translated; painted words would stand beside it in English.
        {"insert", false},
    };
    for (const Case& c : cases) {
        const ContentFile* f = FindFile(files, c.name);
        ASSERT_NE(f, nullptr) << c.name;
        BitmapPtr whole = LoadPicture(f->Path);
        ASSERT_TRUE(whole) << f->Path;
        BITMAP* b = whole.get();
        BitmapPtr key;
        if (c.w) {
            key.reset(create_sub_bitmap(b, c.x, c.y, c.w, c.h));
            b = key.get();
        }
        int strokes = LabelPixels(b);
        int area = (b->w / 2) * (b->h / 2);
        if (c.labelled)
            EXPECT_GT(strokes, area / 20) << c.name << " shows no label";
        else
            EXPECT_LT(strokes, area / 50) << c.name << " is expected to be plain";
    }
}

TEST(MenuArt, ColourZeroOnlyWhereTransparent)
{
    std::vector<ContentFile> files = Expand(Games());
    int opaque = 0, transparent = 0;
    for (const ContentFile& f : files) {
        if (!EndsWith(f.Path, ".pcx") && !EndsWith(f.Path, ".img")) continue;
        BitmapPtr b = LoadPicture(f.Path);
        ASSERT_TRUE(b) << f.Path;
        long zeros = 0;
        for (int y = 0; y < b->h; ++y)
            for (int x = 0; x < b->w; ++x) zeros += getpixel(b.get(), x, y) == 0;
        if (f.Row.Trans) {
            // Something is drawn; round pictures leave their corners out.
            ++transparent;
            EXPECT_LT(zeros, long(b->w) * b->h) << f.Path << " is empty";
        } else {
            // Dark parts of an opaque picture must not turn into holes.
            ++opaque;
            EXPECT_EQ(zeros, 0) << f.Path;
        }
    }
    EXPECT_GT(opaque, 10);
    EXPECT_GT(transparent, 100);
    const ContentFile* insert = FindFile(files, "insert");
    ASSERT_NE(insert, nullptr);
    BitmapPtr b = LoadPicture(insert->Path);
    ASSERT_TRUE(b);
    EXPECT_EQ(getpixel(b.get(), 0, 0), 0) << "the rounded corner is transparent";
    EXPECT_NE(getpixel(b.get(), b->w / 2, 2), 0);
}

TEST(MenuArt, RankPicturesKeepTheirAlphaTheRightWayUp)
{
    // The rank pictures are blended over the high-score background: their
    // surroundings must be clear and the medal solid, with the ribbons
    // hanging below it (a picture stored upside down shows them on top).
    std::vector<ContentFile> files = Expand(Games());
    const ContentFile* f = FindFile(files, "hiscore/01.tga");
    ASSERT_NE(f, nullptr);
    BitmapPtr b = LoadPicture(f->Path);
    ASSERT_TRUE(b);
    ASSERT_EQ(bitmap_color_depth(b.get()), 32);
    int cx = b->w / 2;
    EXPECT_EQ(geta32(getpixel(b.get(), 2, 2)), 0);
    EXPECT_EQ(geta32(getpixel(b.get(), cx, 0)), 0) << "nothing above the medal";
    EXPECT_EQ(geta32(getpixel(b.get(), cx, 34)), 255) << "the medal is solid";
    EXPECT_EQ(geta32(getpixel(b.get(), cx - 27, 71)), 255) << "a ribbon below the medal";
    EXPECT_EQ(geta32(getpixel(b.get(), cx - 27, 8)), 0) << "and none above it";
    int partial = 0;
    for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x) {
            int a = geta32(getpixel(b.get(), x, y));
            partial += a > 0 && a < 255;
        }
    EXPECT_GT(partial, 20) << "soft edges and shadow";
}

TEST(MenuArt, LoadingFramesAreNotFoldedIntoOneAnimation)
{
    // The picture loader takes a name ending in '0' as the start of a
    // numbered sequence of the same kind. The loading animation loads
    // every frame by its own name, so no frame ending in '0' may have a PCX
    // successor; the sparkle is one sequence and must stay complete.
    std::vector<ContentFile> files = Expand(Games());
    int loadFrames = 0, sparkFrames = 0;
    for (const ContentFile& f : files) {
        if (f.Name.rfind("load/load", 0) == 0) {
            ++loadFrames;
            bool endsInZero = f.Name.back() == '0';
            EXPECT_EQ(EndsWith(f.Path, ".img"), endsInZero) << f.Path;
            struct stat st;
            std::string folder = f.Path.substr(0, f.Path.rfind('/') + 1);
            if (endsInZero) {
                // Neither a PCX of this name (tried first) nor an IMG
                // successor may exist.
                std::string base = folder + f.Name.substr(f.Name.rfind('/') + 1);
                std::string next = base.substr(0, base.size() - 1) + "1";
                EXPECT_NE(stat((base + ".pcx").c_str(), &st), 0) << f.Name;
                EXPECT_NE(stat((next + ".img").c_str(), &st), 0) << f.Name;
            }
        }
        if (f.Name.rfind("main/sparkle/sprk", 0) == 0) {
            EXPECT_TRUE(EndsWith(f.Path, ".pcx")) << f.Path;
            EXPECT_EQ(f.Name,
                "main/sparkle/sprk" + std::string(4 - std::to_string(sparkFrames).size(), '0')
                    + std::to_string(sparkFrames));
            ++sparkFrames;
        }
    }
    EXPECT_EQ(loadFrames, 27);
    EXPECT_GT(sparkFrames, 1);
}

// Where a picture's painted text lies: the pixels that differ from the same
// picture painted without its label.
std::vector<std::pair<int, int>> TextPixels(const ContentFile& f)
{
    ContentFile plain = f;
    plain.Label.clear();
    const Canvas with = PaintPicture(f), without = PaintPicture(plain);
    std::vector<std::pair<int, int>> at;
    for (int y = 0; y < with.H(); ++y)
        for (int x = 0; x < with.W(); ++x)
            if (with.At(x, y) != without.At(x, y)) at.emplace_back(x, y);
    return at;
}

// The side bars stand out from under the main panel (x 76 to 563): the
// left bar shows its pictures left of it, the right bar right of it. A
// picture used in both bars must carry its name where both show it. (The
// jukebox buttons stand in front of the panel, whole.)
TEST(MenuArt, SideBarButtonsCarryTheirNamesWhereTheBarsShowThem)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    constexpr int kPanelLeft = 76, kPanelRight = 564;
    struct Case {
        const char* name;             // a name ending in '/' stands for every game's picture there
        std::vector<int> left, right; // the picture's left edge on the screen in each bar
    };
    const Case cases[] = {
        {"main/buttons/skylbutt", {9}, {540}},
        {"main/buttons/ralvosmal", {13}, {545}},
        {"skylane/cats/scaled/", {13}, {545}},
    };
    const std::vector<ContentFile> files = Expand(Games());
    for (const Case& c : cases) {
        int pictures = 0;
        for (const ContentFile& f : files) {
            const std::string name = c.name;
            if (name.back() == '/' ? f.Name.rfind(name, 0) != 0 || f.Name.find('/', name.size()) != std::string::npos
                                   : f.Name != name)
                continue;
            ++pictures;
            const auto text = TextPixels(f);
            EXPECT_GT(text.size(), 60u) << f.Name << " carries no name";
            int stray = 0, firstX = -1;
            for (const auto& p : text) {
                bool shown = true;
                for (int l : c.left) shown = shown && l + p.first < kPanelLeft;
                for (int r : c.right) shown = shown && r + p.first >= kPanelRight;
                if (!shown && stray++ == 0) firstX = p.first;
            }
            EXPECT_EQ(stray, 0) << f.Name << " (" << f.Label << "): " << stray
                                << " pixels of its name under the main panel, the first at x " << firstX;
        }
        EXPECT_GT(pictures, 0) << c.name;
    }
}

// A game with the badge shows it over its logo's top left corner (40 x 24
// at the button's corner, raised 10 rows: the logo's rows 0 to 13), and the
// game menu writes the game's price over the logo's rows from 35 down, its
// letters from row 38: the painted title keeps a gap from both (from the
// price's letters three rows, so that they do not run into the title's
// dark outline).
TEST(MenuArt, GameLogosKeepTheirTitleClearOfTheBadge)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    constexpr int kBadgeW = 40, kBadgeH = 14, kPriceTop = 38, kGap = 2, kPriceGap = 3;
    std::map<int, bool> badged;
    for (const GameEntry& g : Games()) badged[g.Number] = g.Badge;
    int logos = 0, withBadge = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        const bool badge0 = badged[f.Index];
        withBadge += badge0;
        const auto text = TextPixels(f);
        EXPECT_GT(text.size(), 60u) << f.Name << " carries no title";
        int badge = 0, price = 0;
        for (const auto& p : text) {
            badge += badge0 && p.first < kBadgeW + kGap && p.second < kBadgeH + kGap;
            price += p.second >= kPriceTop - kPriceGap;
        }
        EXPECT_EQ(badge, 0) << f.Name << " (" << f.Label << "): its title comes within " << kGap
                            << " pixels of the badge";
        EXPECT_EQ(price, 0) << f.Name << " (" << f.Label << "): its title runs into the price below it";
    }
    EXPECT_GT(logos, 50);
    EXPECT_GT(withBadge, 5);
}

// The text check sees a title painted into a logo (or into the master
// picture, or a plate's label) by the boxes the painter gives for it
// (written beside the picture): every pixel the title changes, its outline
// included, lies inside one of them, and each box holds a line of the title.
TEST(MenuArt, PaintedTitlesLieInTheBoxesGivenForThem)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    int logos = 0, masters = 0, plates = 0;
    for (const ContentFile& f : Expand(Games())) {
        const bool logo = f.Name.rfind("game/logos/", 0) == 0, master = f.Name == "game/velamstr";
        const bool plate = f.Row.Style == Look::Plate && !f.Label.empty();
        if (!logo && !master && !plate) continue;
        logos += logo;
        masters += master;
        plates += plate;
        const std::vector<PaintedText> boxes = PaintedTexts(f);
        const std::vector<std::string> lines = logo ? PaintedLines(f) : std::vector<std::string>{f.Label};
        ASSERT_EQ(boxes.size(), lines.size()) << f.Name;
        for (size_t k = 0; k < boxes.size(); ++k) EXPECT_EQ(boxes[k].text, lines[k]) << f.Name;
        int outside = 0;
        for (const auto& p : TextPixels(f))
            outside += std::none_of(boxes.begin(), boxes.end(), [&](const PaintedText& b) {
                return p.first >= b.x && p.first < b.x + b.w && p.second >= b.y && p.second < b.y + b.h;
            });
        EXPECT_EQ(outside, 0) << f.Name << " (" << f.Label << "): " << outside
                              << " pixels of its title outside its boxes";
    }
    EXPECT_GT(logos, 50);
    EXPECT_EQ(masters, 1);
    EXPECT_GT(plates, 20);
}

// A caption painted into a button is weighed by the machine's text check
// on every face it shows: the painter gives each of its lines with the ink
// it painted them in, and the box holds letters of that ink (what the check
// takes for the caption's letters).
TEST(MenuArt, ButtonCaptionsAreGivenWithTheirInk)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    int buttons = 0;
    for (const ContentFile& f : Expand(Games())) {
        const Look look = f.Row.Style;
        if ((look != Look::Button && look != Look::LitButton && look != Look::CaptionButton) || f.Label.empty())
            continue;
        ++buttons;
        const std::vector<PaintedText> boxes = PaintedTexts(f);
        ASSERT_FALSE(boxes.empty()) << f.Name << " (" << f.Label << ") gives no caption";
        const Canvas cv = PaintPicture(f);
        for (const PaintedText& b : boxes) {
            SCOPED_TRACE(f.Name + ": " + b.text);
            ASSERT_GE(b.ink, 0);
            EXPECT_NE(f.Label.find(b.text.substr(0, b.text.size() - (b.text.back() == '-'))), std::string::npos);
            int letters = 0;
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) {
                    const Rgb c = Canvas::ColourOf(cv.At(x, y));
                    letters += std::abs(c.r - (b.ink >> 16)) <= 8 && std::abs(c.g - ((b.ink >> 8) & 0xFF)) <= 8
                        && std::abs(c.b - (b.ink & 0xFF)) <= 8;
                }
            EXPECT_GT(letters, 0);
        }
    }
    EXPECT_GT(buttons, 30);
}

// The price list draws the game logos smaller (ListShrinks), and a
// title must read there: its capitals at least kLeastCapitals pixels tall,
// no line of it smaller than the lower-case letters that go with them, and
// every letter whole, inside the part of the logo the badge (the corner
// left of column 42 above row 16), the price (from row 38) and the gold rim
// (3 pixels round the edge) leave it. A letter reaching the edge of that
// part is taken as cut there.
TEST(MenuArt, GameLogoTitlesReadAtThePriceListsScale)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    const std::vector<ListShrink> lists = ListShrinks(140, 52);
    ASSERT_FALSE(lists.empty()) << "no price list's row picture";
    const double priceListScale = double(lists[0].shownH) / 52;
    constexpr double kLeastCapitals = 8, kLeastSmallLetters = 6;
    constexpr int kCornerRight = 42, kCornerBottom = 16, kFreeBottom = 38, kRim = 3, kW = 140;
    auto lum = [](uint32_t p) {
        const Rgb c = Canvas::ColourOf(p);
        return 3 * c.r + 6 * c.g + c.b;
    };
    int logos = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        const std::string what = f.Name + " (" + f.Label + ")";
        ContentFile plain = f;
        plain.Label.clear();
        const Canvas with = PaintPicture(f), without = PaintPicture(plain);
        ASSERT_EQ(with.W(), 140) << what;
        ASSERT_EQ(with.H(), 52) << what;

        // Whatever the title changed, its shadow included, stays inside.
        int outside = 0, firstX = 0, firstY = 0;
        for (const auto& p : TextPixels(f)) {
            const bool in = p.first > kRim && p.first < kW - kRim - 1 && p.second > kRim && p.second < kFreeBottom
                && (f.Row.CornerW == 0 || p.first >= kCornerRight || p.second >= kCornerBottom);
            if (!in && outside++ == 0) std::tie(firstX, firstY) = p;
        }
        EXPECT_EQ(outside, 0) << what << ": " << outside << " pixels of its title on or beyond the edge of its area,"
                              << " the first at " << firstX << "," << firstY;

        // The letters: pixels the white title covers at least half.
        const int w = with.W(), h = with.H();
        std::vector<char> ink(size_t(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int under = lum(without.At(x, y)), over = lum(with.At(x, y));
                ink[size_t(y * w + x)] = 2 * (over - under) >= std::max(300, 2500 - under);
            }
        // Lines are runs of rows holding letters. In each, a letter's height
        // runs from the line's top to the baseline, the row most of its
        // letters (connected pixels) end on: descenders do not count.
        std::vector<int> heights;
        for (int y = 0; y < h;) {
            auto rowInk = [&](int r) {
                return std::any_of(&ink[size_t(r * w)], &ink[size_t(r * w + w)], [](char c) { return c; });
            };
            if (!rowInk(y)) {
                ++y;
                continue;
            }
            const int top = y;
            while (y < h && rowInk(y)) ++y;
            const int end = y;
            std::vector<int> seen(size_t(w * h), 0), bottoms;
            for (int sy = top; sy < end; ++sy)
                for (int sx = 0; sx < w; ++sx) {
                    if (!ink[size_t(sy * w + sx)] || seen[size_t(sy * w + sx)]) continue;
                    int lowest = sy;
                    std::vector<std::pair<int, int>> todo{{sx, sy}};
                    seen[size_t(sy * w + sx)] = 1;
                    while (!todo.empty()) {
                        const auto [cx, cy] = todo.back();
                        todo.pop_back();
                        lowest = std::max(lowest, cy);
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = cx + dx, ny = cy + dy;
                                if (nx < 0 || nx >= w || ny < top || ny >= end) continue;
                                const size_t at = size_t(ny * w + nx);
                                if (ink[at] && !seen[at]) {
                                    seen[at] = 1;
                                    todo.emplace_back(nx, ny);
                                }
                            }
                    }
                    bottoms.push_back(lowest);
                }
            int baseline = top, most = 0;
            for (int b = top; b < end; ++b) {
                const int n = int(std::count(bottoms.begin(), bottoms.end(), b));
                if (n > most) std::tie(baseline, most) = std::make_pair(b, n);
            }
            heights.push_back(baseline - top + 1);
        }
        ASSERT_FALSE(heights.empty()) << what << " shows no title";
        const double capitals = *std::max_element(heights.begin(), heights.end()) * priceListScale;
        const double smallest = *std::min_element(heights.begin(), heights.end()) * priceListScale;
        EXPECT_GE(capitals, kLeastCapitals)
            << what << ": its capitals are " << capitals << " pixels tall on the price list";
        EXPECT_GE(smallest, kLeastSmallLetters)
            << what << ": a line of it is " << smallest << " pixels tall on the price list";
    }
    EXPECT_GT(logos, 50);
}

// A step (16.16) that shrinks 140 pixels to `shown`.
int64_t ListStep(int shown)
{
    return int64_t(shown) * 65536 / 140;
}

// The checker itself, on letters drawn by hand: two bars a clear column
// apart run into one where the compositor drops that column, and stay
// apart where it shows it; bars touching at a corner only, or sharing the
// outline between them, stay two letters.
TEST(MenuArt, LettersRunTogetherWhereTheCompositorDropsTheColumnBetweenThem)
{
    constexpr int kW = 30, kH = 12;
    const int64_t priceList = ListStep(96);
    // Columns 0, 3, 6 ... of a span the price list's step passes over.
    ASSERT_EQ(ShrunkColumns(std::vector<char>(9, 1), priceList), (std::vector<int>{1, 2, 4, 5, 7, 8}));
    ASSERT_EQ(ShrunkRows(9, priceList), (std::vector<int>{0, 2, 3, 5, 6, 8}));
    struct Bar {
        int x0, x1, y0, y1;
    };
    const struct {
        const char* what;
        std::vector<Bar> bars;
        int drawnFrom; // the first column the picture draws (its span's start)
        bool merged;
    } cases[] = {
        {"a clear column the step drops", {{4, 5, 2, 9}, {7, 8, 2, 9}}, 0, true},
        {"a clear column the step shows", {{5, 6, 2, 9}, {8, 9, 2, 9}}, 0, false},
        {"the same column, the span starting one later", {{4, 5, 2, 9}, {7, 8, 2, 9}}, 1, false},
        {"two clear columns", {{4, 5, 2, 9}, {8, 9, 2, 9}}, 0, false},
        {"a dot a dropped row above its stem", {{10, 11, 2, 3}, {10, 11, 5, 10}}, 0, true},
        {"a dot a shown row above its stem", {{10, 11, 1, 2}, {10, 11, 4, 10}}, 0, false},
        {"bars brought corner to corner only", {{1, 2, 2, 3}, {4, 5, 5, 8}}, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<char> ink(size_t(kW * kH), 0), drawn(size_t(kW * kH), 0);
        for (const Bar& b : c.bars)
            for (int y = b.y0; y <= b.y1; ++y)
                for (int x = b.x0; x <= b.x1; ++x) ink[size_t(y * kW + x)] = 1;
        for (int y = 0; y < kH; ++y)
            for (int x = c.drawnFrom; x < kW; ++x) drawn[size_t(y * kW + x)] = 1;
        EXPECT_EQ(LettersRunTogether(ink, drawn, kW, kH, priceList, priceList).pixels > 0, c.merged) << c.what;
    }
}

// Shown on the price list and the high-score lists (shrunk to fit the rows
// the menu art paints, by the compositor's shrinking), a title keeps its letters
// apart: the dot of an i stays off its stem, a letter off its neighbours, a
// line's capitals off the line above. Each run of letter pixels there comes
// from one letter (or dot) of the logo.
TEST(MenuArt, GameLogoTitlesKeepTheirLettersApartOnThePriceList)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    constexpr int kW = 140, kH = 52;
    const std::vector<ListShrink> lists = ListShrinks(kW, kH);
    ASSERT_EQ(lists.size(), 2u) << "the price list's and the high-score list's row pictures";
    int logos = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        // The title's letters: the logo painted with it against the logo
        // painted without.
        ContentFile plain = f;
        plain.Label.clear();
        const Canvas painted = PaintPicture(f), untitled = PaintPicture(plain);
        ASSERT_EQ(painted.W(), kW);
        ASSERT_EQ(painted.H(), kH);
        for (const ListShrink& list : lists) {
            const LetterMerge m = TitleRunsTogether(untitled, painted, list);
            EXPECT_EQ(m.pixels, 0) << f.Name << " (" << f.Label << "): on " << list.list
                                   << " two of its letters run into one, near " << m.x << "," << m.y << " of the logo";
        }
    }
    EXPECT_GT(logos, 50);
}

// Whether the gold rim of a game logo (140 x 52, Logo in Painter.cpp) takes
// any of the pixel at x, y: the logo's face lies 3 pixels inside its edge,
// its corners rounded.
bool OnLogoRim(int x, int y)
{
    constexpr int kW = 140, kH = 52, kRim = 3;
    const int inner = std::max(2, std::min(16, kH / 4) - kRim);
    auto inFace = [&](double px, double py) {
        const double x0 = kRim, y0 = kRim, x1 = kW - kRim, y1 = kH - kRim;
        if (px < x0 || py < y0 || px >= x1 || py >= y1) return false;
        const double dx = px - std::clamp(px, x0 + inner, x1 - inner), dy = py - std::clamp(py, y0 + inner, y1 - inner);
        return dx * dx + dy * dy <= double(inner * inner);
    };
    for (double dy : {0.02, 0.98})
        for (double dx : {0.02, 0.98})
            if (!inFace(x + dx, y + dy)) return true;
    return false;
}

// The tournament menu shows the game logos whole: a title keeps a clear
// pixel between whatever it painted (its dark outline too) and the gold
// rim, round the rim's rounded corners as along its sides. A letter on the
// rim reads as drawn onto the frame ("Jokers Wild"'s d in the top right
// corner did).
TEST(MenuArt, GameLogoTitlesKeepClearOfTheRimShownWhole)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    auto onRim = OnLogoRim;
    int logos = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        int touching = 0, atX = 0, atY = 0;
        for (const auto& [x, y] : TextPixels(f)) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = onRim(x + dx, y + dy);
            if (near && touching++ == 0) std::tie(atX, atY) = std::make_pair(x, y);
        }
        EXPECT_EQ(touching, 0) << f.Name << " (" << f.Label << "): " << touching
                               << " pixels of its title meet the rim, the first at " << atX << "," << atY;
    }
    EXPECT_GT(logos, 50);
}

// The price list and the high-score list show the game logos shrunk
// (ListShrinks), where the light gloss right under the
// gold rim reads as part of the frame: a title keeps rows of the logo's
// face clear between the rim's top edge (rows 0 to 2) and its own top,
// counted as the lists show them, or it stands on the rim ("Jokers Wild"
// and "Quiz Max" did, three rows under it on the price list). Round the
// rim's corners the title keeps the pixel the whole logo gives it.
TEST(MenuArt, GameLogoTitlesStandClearBelowTheRimOnTheLists)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    constexpr int kH = 52, kRim = 3;
    // Rows of the face, as shown, between the rim and the title.
    constexpr long kLeastRows = 5;
    const std::vector<ListShrink> lists = ListShrinks(140, kH);
    ASSERT_EQ(lists.size(), 2u) << "the price list's and the high-score list's row pictures";
    int logos = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        int top = kH;
        for (const auto& p : TextPixels(f)) top = std::min(top, p.second);
        for (const ListShrink& list : lists) {
            const std::vector<int> rows = ShrunkRows(kH, list.ys);
            const long clear = std::count_if(rows.begin(), rows.end(), [&](int r) { return r >= kRim && r < top; });
            EXPECT_GE(clear, kLeastRows) << f.Name << " (" << f.Label << "): on " << list.list << " its title stands "
                                         << clear << " rows under the rim";
        }
    }
    EXPECT_GT(logos, 50);
}

// A title stands in the middle of its logo: each line centred on it, on a
// logo the badge covers too (a line reaching into the badge's columns
// stands below it): the lists show the logo without the badge.
TEST(MenuArt, GameLogoTitlesStandInTheMiddleOfTheirLogo)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    constexpr int kW = 140, kSlack = 2;
    int logos = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        for (const PaintedText& b : PaintedTexts(f)) {
            const int offCentre = std::abs(2 * b.x + b.w - kW) / 2;
            EXPECT_LE(offCentre, kSlack) << f.Name << " (" << f.Label << "): \"" << b.text << "\" stands " << offCentre
                                         << " pixels off the logo's middle";
        }
    }
    EXPECT_GT(logos, 50);
}

// Wherever a game logo shows (whole on the game menu, shrunk on the price
// list and the high-score list, ListShrinks), its title stands in the
// middle of the plate by its letters' own ink, and keeps the face clear
// between the gold rim and everything the title painted (its dark outline
// too) for kLeastFace pixels as shown, the margin the machine's text check
// asks of a caption inside its control. "Curling" stood beside the badge,
// its g by the right rim; "Slide Puzzle" ran from rim to rim on the lists.
TEST(MenuArt, GameLogoTitlesStandCentredWithAMarginInsideTheRimWhereverShown)
{
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    constexpr int kW = 140, kH = 52;
    // Face pixels as shown between the rim and the title, on either side;
    // the letters' middle no further than a pixel from the plate's.
    constexpr int kLeastFace = 3, kMostOffMiddle = 2;
    struct Size {
        std::string where;
        int w, h;
        int64_t xs, ys;
    };
    std::vector<Size> sizes = {{"the game menu", kW, kH, 65536, 65536}};
    for (const ListShrink& l : ListShrinks(kW, kH)) sizes.push_back({l.list, l.shownW, l.shownH, l.xs, l.ys});
    ASSERT_EQ(sizes.size(), 3u) << "the price list's and the high-score list's row pictures";
    auto lum = [](uint32_t p) {
        const Rgb c = Canvas::ColourOf(p);
        return 3 * c.r + 6 * c.g + c.b;
    };
    int logos = 0;
    for (const ContentFile& f : Expand(Games())) {
        if (f.Name.rfind("game/logos/", 0) != 0) continue;
        ++logos;
        const std::string what = f.Name + " (" + f.Label + ")";
        ContentFile plain = f;
        plain.Label.clear();
        const Canvas with = PaintPicture(f), without = PaintPicture(plain);
        ASSERT_EQ(with.W(), kW) << what;
        ASSERT_EQ(with.H(), kH) << what;
        for (const Size& size : sizes) {
            // Each shown pixel's source (-1 where the plate is clear), as the
            // compositor picks it (ListSampling), or the logo's own pixels.
            const std::vector<int> rows = ShrunkRows(kH, size.ys);
            int inkLeft = size.w, inkRight = -1, leastFace = size.w, atRow = 0;
            const char* side = "";
            for (int y = 0; y < size.h && y < int(rows.size()); ++y) {
                const int sy = rows[size_t(y)];
                std::vector<char> drawn(static_cast<size_t>(kW));
                for (int x = 0; x < kW; ++x) drawn[size_t(x)] = Canvas::Alpha(with.At(x, sy)) >= 128;
                std::vector<int> cols = ShrunkColumns(drawn, size.xs);
                cols.resize(size_t(size.w), -1);
                auto title = [&](int sx) { return sx >= 0 && with.At(sx, sy) != without.At(sx, sy); };
                auto face = [&](int sx) { return sx >= 0 && !OnLogoRim(sx, sy) && !title(sx); };
                int first = -1, last = -1;
                for (int x = 0; x < size.w; ++x) {
                    const int sx = cols[size_t(x)];
                    if (!title(sx)) continue;
                    if (first < 0) first = x;
                    last = x;
                    const int under = lum(without.At(sx, sy)), over = lum(with.At(sx, sy));
                    if (2 * (over - under) >= std::max(300, 2500 - under)) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    }
                }
                if (first < 0) continue;
                int before = 0, after = 0;
                for (int x = first - 1; x >= 0 && face(cols[size_t(x)]); --x) ++before;
                for (int x = last + 1; x < size.w && face(cols[size_t(x)]); ++x) ++after;
                if (std::min(before, after) < leastFace) {
                    leastFace = std::min(before, after);
                    atRow = y;
                    side = before <= after ? "left" : "right";
                }
            }
            ASSERT_GE(inkRight, inkLeft) << what << " shows no title on " << size.where;
            EXPECT_GE(leastFace, kLeastFace) << what << ": on " << size.where << " (" << size.w << " x " << size.h
                                             << ") its title stands " << leastFace << " pixels of face from the rim"
                                             << " at its " << side << " in row " << atRow;
            const int offMiddle = std::abs(inkLeft - (size.w - 1 - inkRight));
            EXPECT_LE(offMiddle, kMostOffMiddle)
                << what << ": on " << size.where << " (" << size.w << " x " << size.h << ") its letters take columns "
                << inkLeft << " to " << inkRight << ", " << offMiddle << " more on one side of them than the other";
        }
    }
    EXPECT_GT(logos, 50);
}

TEST(MenuArt, GameListRecordsThatWouldLeaveTheirFolderAreSkipped)
{
    auto record = [](const std::string& art, const std::string& dir, const std::string& preview) {
        return "* game\n" + art + "\nmod\nA Title\n" + dir + "\n0\n2\n0\n" + preview + "\nFFFF\n0\n0\n0\n0\n0\n";
    };
    struct Case {
        std::string art, dir, preview;
        bool kept;
    };
    const Case cases[] = {
        {"poker", "poker", "0", true},
        {"../../etc/x", "poker", "0", false},
        {"poker", "../../tmp", "0", false},
        {"poker", "poker", "a/b", false},
        {"poker", "poker", "..", false},
        {"averyveryverylongartname", "poker", "0", false},
        {"poker", "po ker", "0", false},
    };
    for (const Case& c : cases) {
        std::string messages;
        std::vector<GameEntry> games = ParseGameList(record(c.art, c.dir, c.preview), &messages);
        EXPECT_EQ(games.size(), c.kept ? 1u : 0u) << c.art << " " << c.dir << " " << c.preview;
        EXPECT_EQ(messages.empty(), c.kept);
    }
    // The preview defaults to the art name; numbering counts skipped records.
    std::string messages;
    std::vector<GameEntry> games = ParseGameList(
        record("bad/name", "x", "0") + record("chess", "chess", "0") + record("go", "go", "gomoku"), &messages);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].Number, 1);
    EXPECT_EQ(games[0].PreviewName, "chess");
    EXPECT_EQ(games[1].PreviewName, "gomoku");
    EXPECT_EQ(games[1].Title, "A Title");
    // A record cut short at the end of the file is reported, not read past.
    games = ParseGameList("* game\nchess\nmod\n", &messages);
    EXPECT_TRUE(games.empty());
    EXPECT_NE(messages.find("cut short"), std::string::npos);
}

} // namespace
