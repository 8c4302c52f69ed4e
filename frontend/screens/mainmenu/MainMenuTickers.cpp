// The main menu's tickers: the top one shows the system's version line (or
// the operator's ticker lines in turn) under the top bar, the bottom one the
// partner jukebox's message along the bottom edge. Each pass is one timed
// move of a sprite; the next pass starts once that move has ended.
#include "MainMenuTickers.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "Graphics.h"
#include "Lists.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MainMenuScreen.h"
#include "MenuDefs.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "World.h"
#include "kglob.h"
#include "melvex.h"

namespace {

// Where the next line of the ticker text file begins.
long g_tickerFilePos = 0;

// A text this short would make the top pass last no time at all; it crosses
// the strip in this time instead.
constexpr uint32_t kShortestTopPassMs = 5000;

void DropNewline(char* line)
{
    line[std::strcspn(line, "\r\n")] = '\0';
}

// A ticker's text box: as high as its strip allows (the top strip's picture
// is 22 pixels high from y 87), so that its 32-point text, which no strip
// holds, is drawn at a size a player reads rather than a few pixels high.
constexpr int kTickerH = 20;
// The top ticker runs behind its strip picture (depth 500), which shows it
// through its window from x 140 to 499, where a pass enters and leaves, and
// hides it beyond: in front of the strip it ran across the top bar's
// buttons at either end.
constexpr int kTopTickerZ = 400;

// A ticker sprite gets `text` as its caption, sized for it, with every move
// still pending dropped; answers the width.
int GiveTickerText(Sprite* ticker, const char* text)
{
    const int w = 15 * static_cast<int>(std::strlen(text));
    if (ticker->TimedEvents != nullptr) ticker->TimedEvents->Clear(8);
    ticker->SetSize(w, kTickerH);
    ticker->AssignString(new String("default", 32, text, 1, 0, -160, -160, -160, 0, 0, 0));
    return w;
}

// Every idle pass makes sure the strips show. Enabling also marks a sprite
// to be drawn again, so one that shows already is left alone: otherwise the
// full-width bar would be composed afresh on every frame.
void ShowStrip(Sprite* strip)
{
    if (strip != nullptr && (strip->Flags & SF_DISABLED)) strip->Enable(0);
}

bool MoveEnded(Sprite* ticker)
{
    const uint32_t now = KGlob.World != nullptr ? KGlob.World->Now : 0;
    return ticker->LastEventTime() <= now;
}

} // namespace

void RewindTickerText()
{
    g_tickerFilePos = 0;
}

void NextTopTickerLine(char* out, size_t size)
{
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    char line[1024] = "";

    const std::string version = MachinePath(machine::kVersionFile);
    if (FILE* f = std::fopen(version.c_str(), "r")) {
        if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
        std::fclose(f);
        DropNewline(line);
        std::snprintf(
            out, size, "%s%s", line, glob_video_mode == GFX_XDGA2 ? " (Video: XDGA2)" : " (Video: Non-XDGA2)");
        return;
    }

    const std::string ticker = MachinePath(machine::kTickerTextFile);
    if (FILE* f = std::fopen(ticker.c_str(), "r")) {
        // The last line without its newline, and an empty line, both send
        // the rotation back to the first line.
        bool take = std::fseek(f, g_tickerFilePos, SEEK_SET) == 0 && std::fgets(line, sizeof line, f) != nullptr
            && !std::feof(f) && std::strlen(line) >= 2;
        if (!take) {
            std::rewind(f);
            if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
        }
        const long pos = std::ftell(f);
        g_tickerFilePos = pos > 0 ? pos : 0;
        std::fclose(f);
        DropNewline(line);
        std::snprintf(out, size, "%s", line);
        return;
    }

    std::snprintf(out, size, "%s", kDefaultTickerLine);
}

uint32_t TopTickerPassMs(int w)
{
    const long ms = 171L * (w - 280);
    return ms < static_cast<long>(kShortestTopPassMs) ? kShortestTopPassMs : static_cast<uint32_t>(ms);
}

uint32_t BottomTickerPassMs(int w)
{
    return w > 0 ? static_cast<uint32_t>(w * 77.8) : 0;
}

void MainMenuScreen::SetScrollText()
{
    if (TopTicker == nullptr) return;
    char line[1024];
    NextTopTickerLine(line, sizeof line);
    // Room for the longest line and its tags: a cut line lost its "</b>".
    char text[sizeof line + 7];
    std::snprintf(text, sizeof text, "<b>%s</b>", line);
    const int w = GiveTickerText(TopTicker, text);
    TopTicker->Move(500, 88, kTopTickerZ, 140 - w, 88, kTopTickerZ, TopTickerPassMs(w), 0, 0);
}

void MainMenuScreen::SetBotScrollText(const char* message)
{
    if (BottomTicker == nullptr) return;
    char text[255];
    std::snprintf(text, sizeof text, "<b>%s</b>", message != nullptr ? message : "");
    const int w = GiveTickerText(BottomTicker, text);
    BottomTicker->Move(640, 460, 1000, -w, 460, 1000, BottomTickerPassMs(w), 0, 0);
}

void MainMenuScreen::TopScrollText(bool)
{
    ShowStrip(AlphaBar);
    if (TopTicker == nullptr) return;
    ShowStrip(TopTicker);
    if (MoveEnded(TopTicker)) SetScrollText();
}

void MainMenuScreen::HideTopTicker(bool strip)
{
    if (TopTicker != nullptr) TopTicker->Disable(0, false);
    if (strip && AlphaBar != nullptr) AlphaBar->Disable(0, false);
}

void MainMenuScreen::RedrawTickerStrip()
{
    if (AlphaBar != nullptr) AlphaBar->Flags |= SF_DIRTY;
}

void MainMenuScreen::BottomScrollText(bool)
{
    if (BottomTicker == nullptr) return;
    ShowStrip(BottomTicker);
    if (s_MelvexIface != nullptr && MoveEnded(BottomTicker)) SetBotScrollText(s_MelvexIface->Message);
}
