// The winners pictures tourn0.img..tourn3.img: for each running-table slot
// with a ranked leader, the tournament's name, logo, start, end, last update
// and ten best ranking lines, composed in the scrap video buffer and saved
// in the IMG format for the attract module.
#include <cstdio>
#include <cstring>
#include <string>

#include "CDBPlayerScores.h"
#include "Fonts.h"
#include "Graphics.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RalvoMenuScreen.h"
#include "ServiceConnection.h"
#include "VideoClass.h"
#include "kglob.h"

namespace {

constexpr int kWinnersFont = 6; // "18x18w"

void Draw(BmpFont* f, const char* text, int x, int y, int w, int h, unsigned long language)
{
    f->DisplayWithSmackedFont(
        text, x, y, static_cast<unsigned short>(w), static_cast<unsigned short>(h), 0, language, 0, 1);
}

std::string PicturePath(int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "tourn%d.img", slot);
    return MachinePath(machine::kRallyvantaFolder) + name;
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
    for (unsigned char c = 0; c < NT_SLOTS; ++c) {
        NT_GameSetting& slot = NT_Info[c];
        SIndex* tree = slot.RankTrees[group];
        if (Find_Max_Rank(tree, 0) == 0) {
            std::remove(PicturePath(c).c_str());
            continue;
        }
        if (slot.Status != 2 && slot.Status != 3) continue;
        tourn_channel = c;
        GetRankingRecord(group, 1, tree, 0, &NT_CurRankRec);
        if (NT_RecordEmpty(&NT_CurRankRec) || NT_CurRankRec.total == 0) continue;

        KGlob.CurrentGame = slot.Game;
        KGlob.Video.ClearVB(-1);
        if (haveBackground) background.Display(0, 0);
        Bitmap* logo = slot.Game < GAME_LOGO_COUNT ? GameLogos[slot.Game] : nullptr;
        if (logo) logo->Display(500 - logo->Width / 2, 24);
        if (f) {
            const unsigned long language = NVRAMData.CurrentLanguage;
            f->SetColorEffect(0, 0, 0, 0);
            Draw(f, slot.Name, 90, 10, 224, 20, language);
            char text[NT_TIME_STR_SIZE + 8];
            std::snprintf(text, sizeof text, "%s:", NT_Phrase(now < slot.Start ? "STARTS" : "STARTED"));
            Draw(f, text, 90, 30, 72, 20, language);
            NT_GetTimeStr(text, slot.Start);
            f->SetColorEffect(0, 0, -255, 0);
            Draw(f, text, 170, 30, 124, 20, language);
            f->SetColorEffect(0, 0, 0, 0);
            std::snprintf(text, sizeof text, "%s:", NT_Phrase(now < slot.End ? "ENDS" : "ENDED"));
            Draw(f, text, 90, 50, 72, 20, language);
            if (slot.End <= now && slot.Status == 2) {
                slot.Status = 3;
                Save_Tournament_Status(c);
            }
            NT_GetTimeStr(text, slot.End);
            f->SetColorEffect(0, 0, -255, 0);
            Draw(f, text, 170, 50, 124, 20, language);
            f->SetColorEffect(0, 0, 0, 0);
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
        if (picture.SaveData(PicturePath(c).c_str()))
            written = true;
        else
            std::printf("RalvoMenuScreen: %s could not be written\n", PicturePath(c).c_str());
    }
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
    if (std::strncmp(rec->location, NT_CurLocation, sizeof rec->location) == 0)
        f->SetColorEffect(0, -255, -255, 0);
    else
        f->SetColorEffect(0, 0, -255, 0);
    Draw(f, place, 313, y, 252, 20, language);
    char text[64];
    std::snprintf(text, sizeof text, "%d", rank);
    f->SetJustify(1, 0);
    Draw(f, text, 16, y, 36, 20, language);
    f->SetJustify(0, 0);
    std::snprintf(text, sizeof text, "%.10s", rec->handle);
    Draw(f, text, 59, y, 136, 20, language);
    const NT_GameSetting& slot = NT_Info[tourn_channel < NT_SLOTS ? tourn_channel : 0];
    const time_t now = NT_Now();
    if (slot.Start < now && now < slot.ShowTime)
        std::snprintf(text, sizeof text, "%s", NT_Phrase("<HIDDEN>"));
    else
        RankScoreText(text, sizeof text, static_cast<uint32_t>(rec->total));
    Draw(f, text, 191, y, 112, 20, language);
}
