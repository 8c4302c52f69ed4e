// The winners pictures tourn0.img..tourn3.img: for each running-table slot
// with a ranked leader, the tournament's name, logo, start, end, last update
// and ten best ranking lines, composed in the scrap video buffer and saved
// in the IMG format for the attract module, with the places of its texts
// beside it (tourn0.texts ...) for the text check.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CDBPlayerScores.h"
#include "Fonts.h"
#include "Graphics.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "PaintedTexts.h"
#include "RalvoMenuScreen.h"
#include "ServiceConnection.h"
#include "TextFit.h"
#include "VideoClass.h"
#include "kglob.h"

namespace {

constexpr int kWinnersFont = 6; // "18x18w"
// The colours the texts are drawn in (colour effects on the font's white).
// The lines of this machine's players are a light red: the Parts' full red
// stood on the dark background at 2.9:1, under the 3:1 a text must keep.
constexpr int kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kRed = 0xFF5D5D;
// The labels and times stand right of x 90 and left of the logo (centred
// on x 500, 140 wide), a gap between a label and its time: the boxes the
// Parts give (72 for "STARTED:", 124 for "Dec 17, 7:00am") held neither
// whole, and a text wider than its box is squeezed until its letters meet.
constexpr int kLeft = 90, kTimeX = 170, kRight = 420, kGap = 8;

// The texts drawn into the picture being made, as the text check is to
// find them (the box of each one's letters, and its colour).
std::vector<PaintedText> noted;

void Draw(BmpFont* f, const char* text, int x, int y, int w, int h, unsigned long language, int ink)
{
    f->DisplayWithSmackedFont(
        text, x, y, static_cast<unsigned short>(w), static_cast<unsigned short>(h), 0, language, 0, 1);
    if (text && *text && f->LastWidth > 0)
        noted.push_back({f->LastX, y, f->LastWidth, std::min(h, f->Height()), text, ink});
}

// The width a text takes drawn whole (a little more than its letters: the
// kerning and the clear columns between letters move them a pixel or two).
int WholeWidth(BmpFont* f, const char* text, unsigned long language)
{
    return f->FindSmackedFontStringSize(text, 0, 0, 0, 0, 0, language, 0) + 4;
}

std::string PicturePath(int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "tourn%d.img", slot);
    return MachinePath(machine::kRallyvantaFolder) + name;
}
std::string TextsPath(int slot)
{
    std::string path = PicturePath(slot);
    return path.substr(0, path.size() - 4) + kPaintedTextsSuffix;
}

// A label ("STARTED:") and its time on one line, each as wide as it is.
void LabelAndTime(BmpFont* f, const char* label, const char* time, int y, unsigned long language)
{
    const int labelW = std::max(72, WholeWidth(f, label, language));
    f->SetColorEffect(0, 0, 0, 0);
    Draw(f, label, kLeft, y, labelW, 20, language, kWhite);
    const int timeX = std::max(kTimeX, kLeft + labelW + kGap);
    f->SetColorEffect(0, 0, -255, 0);
    Draw(f, time, timeX, y, std::max(124, kRight - timeX), 20, language, kYellow);
    f->SetColorEffect(0, 0, 0, 0);
}

} // namespace

bool RalvoMenuScreen::NT_WinnersIDLEScr(unsigned char group, unsigned char noShow)
{
    if (group >= NT_GROUPS) return false;
    BmpFont* f = KGraphics::Fonts[kWinnersFont];
    const time_t now = NT_Now();
    const uint8_t channel = tourn_channel;
    const uint8_t game = KGlob.CurrentGame;
    RankingLevel = 0;
    const int previous = KGlob.Video.OpenScrapVB();
    Bitmap background(0, 0, 0, &KGlob.Video, 16);
    const bool haveBackground = background.LoadPCX("ralvo/rvidle", -1) != 0;
    if (f) {
        f->SetJustify(0, 0);
        f->SmackKernOn();
        f->SetCharSpacing(4);
    }
    bool written = false;
    const std::string screenBefore = TextReportScreen();
    SetTextReportScreen("tournwinners");
    for (unsigned char c = 0; c < NT_SLOTS; ++c) {
        NT_GameSetting& slot = NT_Info[c];
        SIndex* tree = slot.RankTrees[group];
        if (Find_Max_Rank(tree, 0) == 0) {
            std::remove(PicturePath(c).c_str());
            std::remove(TextsPath(c).c_str());
            continue;
        }
        if (slot.Status != 2 && slot.Status != 3) continue;
        tourn_channel = c;
        GetRankingRecord(group, 1, tree, 0, &NT_CurRankRec);
        if (NT_RecordEmpty(&NT_CurRankRec) || NT_CurRankRec.total == 0) continue;

        KGlob.CurrentGame = slot.Game;
        noted.clear();
        KGlob.Video.ClearVB(-1);
        if (haveBackground) background.Display(0, 0);
        Bitmap* logo = slot.Game < GAME_LOGO_COUNT ? GameLogos[slot.Game] : nullptr;
        if (logo) logo->Display(500 - logo->Width / 2, 24);
        if (f) {
            const unsigned long language = NVRAMData.CurrentLanguage;
            f->SetColorEffect(0, 0, 0, 0);
            Draw(f, slot.Name, kLeft, 10, kRight - kLeft, 20, language, kWhite);
            char label[NT_TIME_STR_SIZE + 8], when[NT_TIME_STR_SIZE + 8];
            std::snprintf(label, sizeof label, "%s:", NT_Phrase(now < slot.Start ? "STARTS" : "STARTED"));
            NT_GetTimeStr(when, slot.Start);
            LabelAndTime(f, label, when, 30, language);
            std::snprintf(label, sizeof label, "%s:", NT_Phrase(now < slot.End ? "ENDS" : "ENDED"));
            if (slot.End <= now && slot.Status == 2) {
                slot.Status = 3;
                Save_Tournament_Status(c);
            }
            NT_GetTimeStr(when, slot.End);
            LabelAndTime(f, label, when, 50, language);
        }
        NT_ShowLastUpdate(90, 70);
        NT_CurRankingStart = 1;
        {
            NT_SysSetup setup;
            std::snprintf(NT_CurLocation, sizeof NT_CurLocation, "%s", setup.GetLocationInfo(0));
        }
        UserBitmap line(640, 20, 1, &KGlob.Video, 16);
        for (int i = 0, y = 124; i < 10; ++i, y += 21) {
            GetRankingRecord(group, NT_CurRankingStart, tree, 1, &NT_CurRankRec);
            if (NT_RecordEmpty(&NT_CurRankRec) || NT_CurRankRec.total == 0) break;
            if (NT_CurRankRec.rank < NT_CurRankingStart) break;
            NT_CurRankingStart = NT_CurRankRec.rank + 1;
            DOS_NT_CreateRankLine(&NT_CurRankRec, &line, NT_CurRankRec.rank, y);
        }
        if (!noShow) {
            Bitmap shown(640, 480, 0, &KGlob.Video, 16);
            shown.CopyFromVB(0, 0, KGlob.Video.GetVB());
            KGlob.Video.CloseVB();
            shown.Display(0, 0);
            KGlob.Video.OpenScrapVB();
        }
        Bitmap picture(640, 480, 0, &KGlob.Video, 16);
        picture.CopyFromVB(0, 0, KGlob.Video.GetVB());
        if (picture.SaveData(PicturePath(c).c_str())) {
            written = true;
            std::ofstream(TextsPath(c)) << FormatPaintedTexts(noted);
        } else {
            std::printf("RalvoMenuScreen: %s could not be written\n", PicturePath(c).c_str());
        }
    }
    noted.clear();
    SetTextReportScreen(screenBefore.c_str());
    if (f) f->SetColorEffectOff();
    if (g_pCDBScores) {
        delete g_pCDBScores;
        g_pCDBScores = nullptr;
    }
    KGlob.CurrentGame = game;
    tourn_channel = channel;
    if (previous == -1)
        KGlob.Video.CloseVB();
    else
        KGlob.Video.OpenVB(previous);
    return written;
}

void RalvoMenuScreen::DOS_NT_CreateRankLine(NT_RANKINGRECORD* rec, UserBitmap* line, int rank, int y)
{
    BmpFont* f = KGraphics::Fonts[kWinnersFont];
    if (!rec || !line || !f) return;
    line->User = static_cast<uint32_t>(rank);
    const unsigned long language = RecordLanguage(rec->language, NVRAMData.CurrentLanguage);
    char place[64];
    RankPlaceText(place, sizeof place, *rec, false, true);
    const bool here = std::strncmp(rec->location, NT_CurLocation, sizeof rec->location) == 0;
    const int ink = here ? kRed : kYellow;
    if (here)
        f->SetColorEffect(0, -160, -160, 0);
    else
        f->SetColorEffect(0, 0, -255, 0);
    Draw(f, place, 313, y, 252, 20, language, ink);
    char text[64];
    std::snprintf(text, sizeof text, "%d", rank);
    f->SetJustify(1, 0);
    Draw(f, text, 16, y, 36, 20, language, ink);
    f->SetJustify(0, 0);
    std::snprintf(text, sizeof text, "%.10s", rec->handle);
    Draw(f, text, 59, y, 136, 20, language, ink);
    const NT_GameSetting& slot = NT_Info[tourn_channel < NT_SLOTS ? tourn_channel : 0];
    const time_t now = NT_Now();
    if (slot.Start < now && now < slot.ShowTime)
        std::snprintf(text, sizeof text, "%s", NT_Phrase("<HIDDEN>"));
    else
        RankScoreText(text, sizeof text, static_cast<uint32_t>(rec->total));
    Draw(f, text, 191, y, 112, 20, language, ink);
}
