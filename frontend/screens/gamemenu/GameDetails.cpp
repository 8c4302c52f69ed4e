// The three panels that tell a player about the selected game: its
// high-score table, the information pop-up with its help text, and the
// preview window that plays its short animation. The network games menu
// borrows the panel and the help text from here.
//
// Help texts and phrase tables can be replaced from outside the machine, so
// whatever they hold is drawn as text: markup characters are escaped before
// the text reaches the text engine, and a help file is read only up to a
// size limit.
#include "GameMenuScreen.h"
#include "BaseScreen.h"
#include "GameHelpText.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "GameMenuButtons.h"
#include "HiScore.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "TextBitmaps.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "World.h"
#include "flic.h"
#include "kglob.h"
#include "langtran.h"

namespace {

constexpr uint8_t PREVIEW_PLAYING = 2;
constexpr int PREVIEW_W = 256, PREVIEW_H = 192;
constexpr int SCORES_X = 306, SCORES_Y = 119;
constexpr int QUIZ_GAME_A = 3, QUIZ_GAME_B = 33;
constexpr int QUIZ_TABLES = 7;
const char* const kNoInformation = "-- COULD NOT LOCATE GAME INFORMATION --";

uint32_t Now()
{
    return WorldClock();
}

void Doom(Sprite* s)
{
    if (!s) return;
    s->Disable(0, false);
    s->Flags |= SF_DELETE;
}

void Park(Sprite* s)
{
    if (s) s->SetCord(SPRITE_HIDDEN_X, s->Y, s->Z, 0);
}

void UseDesc(const TextDesc& d)
{
    if (textSystem) textSystem->SetTextDescription(d);
}

UniversalTranslator* Phrases()
{
    return Trans ? Trans : &KGlob.Phrases;
}

void TranslatePhrase(char* out, size_t size, const char* key)
{
    // The translator writes up to 101 bytes and the key's length + 1.
    char buf[256];
    if (!Phrases()->Trans(buf, key)) std::snprintf(buf, sizeof buf, "%s", key);
    std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), buf);
}

// One line of help text in bold, as text.
Sprite* HelpPiece(const char* piece, int y, int width)
{
    const std::string markup = HelpPieceMarkup(piece, NVRAMData.CurrentLanguage);
    Sprite* s = new Sprite(CreateText(markup.c_str(), width, 24, false, 1), SF_OWNBMP);
    s->SetCord(0, static_cast<float>(y), 0, 0);
    return s;
}

// The help text's lines at one size: each piece broken to the width, the
// room below each line scaled with the size (16 and 8 pixels at 24 points).
struct HelpLayout {
    std::vector<HelpTextPiece> lines;
    int height = 0;
};

HelpLayout LayOutHelp(const std::vector<HelpTextPiece>& pieces, TextDesc& desc, int points, int width)
{
    desc.SetPointSize(points);
    UseDesc(desc);
    const int line = std::max(16 * points / 24, TextSystem::PixelSize(desc.FontName(), points) + 1);
    const int gap = std::max(8 * points / 24, 1);
    const unsigned long language = NVRAMData.CurrentLanguage;
    auto tooWide = [&](const std::string& text) {
        return textSystem->GetTextSize(HelpPieceMarkup(text.c_str(), language).c_str(), -1, true).X() > width;
    };
    // A line the reader broke at a blank is one line again, to be broken
    // at this window's width.
    std::vector<HelpTextPiece> joined;
    for (const HelpTextPiece& piece : pieces) {
        if (piece.continues && !joined.empty())
            joined.back().text += piece.text;
        else
            joined.push_back(piece);
    }
    HelpLayout layout;
    for (const HelpTextPiece& piece : joined) {
        if (piece.text.empty()) {
            layout.lines.push_back({"", gap});
            layout.height += gap;
            continue;
        }
        for (const std::string& text : BreakToWidth(piece.text, tooWide)) {
            layout.lines.push_back({text, line});
            layout.height += line;
        }
    }
    return layout;
}

// The pieces as the box's lines. Without a text engine nothing can be
// measured: one line a piece, as read.
void AddPieces(Sprite* box, const std::vector<HelpTextPiece>& pieces, TextDesc& desc, int width, int room)
{
    HelpLayout layout;
    if (!textSystem) {
        layout.lines = pieces;
    } else {
        // The size the text is meant to have (at least the legible
        // minimum: the lines are broken to the width at it), smaller only
        // as far as the window's room asks and never below what reads at
        // arm's length.
        const int nominal = std::max(desc.PointSize(), LegiblePointSize(desc.FontName()));
        int points = nominal;
        layout = LayOutHelp(pieces, desc, points, width);
        while (layout.height > room && points > 1
            && TextSystem::PixelSize(desc.FontName(), points - 1) >= kLegibleTextPixels) {
            layout = LayOutHelp(pieces, desc, --points, width);
        }
        if (points != nominal && ProgramReportOn())
            ProgramReport("text shrunk \"%.60s\" box %dx%d from %dpt to %dpt",
                pieces.empty() ? "" : pieces[0].text.c_str(), width, room, nominal, points);
        if (layout.height > room) {
            // Even the smallest size runs past the window: the lines that
            // fit, the last one ending in an ellipsis.
            int height = 0;
            size_t shown = 0;
            while (shown < layout.lines.size() && height + layout.lines[shown].advance <= room)
                height += layout.lines[shown++].advance;
            layout.lines.resize(shown);
            if (!layout.lines.empty()) layout.lines.back().text += "...";
            if (ProgramReportOn())
                ProgramReport("text cut \"%.60s\" box %dx%d from %dpt to %dpt",
                    pieces.empty() ? "" : pieces[0].text.c_str(), width, room, nominal, points);
        }
    }
    int y = 0;
    int count = 0;
    for (const HelpTextPiece& line : layout.lines) {
        if (count++ >= HELP_MAX_PIECES) break;
        box->Members->LinkInto(HelpPiece(line.text.c_str(), y, width), 2);
        y += line.advance;
    }
}

// The entries of the table a panel shows; null for games without one.
HScores* TableOf(unsigned char game)
{
    const unsigned cat = KGlob.HiScoreCategory < QUIZ_TABLES ? KGlob.HiScoreCategory : 0;
    if (game == QUIZ_GAME_A) return NVRAMData.CatHiScores3[cat];
    if (game == QUIZ_GAME_B) return NVRAMData.CatHiScores33[cat];
    if (game < MAX_GAMES) return NVRAMData.HiScores[game];
    return nullptr;
}

} // namespace

void GameMenuScreen::CreateHighScores(unsigned char game, int x, int y)
{
    if (game > MAX_GAMES) return;
    Doom(ScorePanel);
    ScorePanel = new ButtonGroup(x, y, 10, 320, 200, 10, 10, 0, 0);
    HScores* table = TableOf(game);
    if (!table) return;

    if (NVRAMData.Options[OptAutoClearHiScores]) CheckHiScoreDates(game);

    TextDesc desc("menu", 28);
    desc.SetFontName("menu");
    desc.SetDefaultColour(Colour(8, 8, 8));
    desc.SetAlignment(TextDesc::ALIGN_CENTRE);
    UseDesc(desc);

    int firstLine = 1;
    if (game == QUIZ_GAME_A || game == QUIZ_GAME_B) {
        char key[16];
        std::snprintf(key, sizeof key, "CAT%d", (KGlob.HiScoreCategory < QUIZ_TABLES ? KGlob.HiScoreCategory : 0) + 1);
        char phrase[128];
        TranslatePhrase(phrase, sizeof phrase, key);
        const std::string heading = EscapeMarkup(Utf8Of(phrase, NVRAMData.CurrentLanguage, 63).c_str());
        ScorePanel->AddElementAt(new Sprite(QuizHelpBmp, 0), 8, QUIZ_HEADING_Y, 10);
        const char* markup = textSystem ? textSystem->ConvertToMarkup(heading.c_str()) : heading.c_str();
        ScorePanel->AddElementAt(
            new Sprite(CreateText(markup, 312, QUIZ_HEADING_H, false, 1), SF_OWNBMP), 0, QUIZ_HEADING_Y, 20);
        // The table shown turns on the clock: a walk through the headings
        // follows this word, not the pixels of a screen that may be caught
        // half drawn.
        ProgramReport("scores heading %s", key);
        firstLine += QUIZ_ROWS_DOWN;
    }

    desc.SetPointSize(24);
    desc.SetDefaultColour(Colour(255, 255, 255));
    const bool namesShown = NVRAMData.Options[OptNoNamesInHiScores] == 0;
    for (int i = 0; i < HISCORE_ENTRIES; ++i) {
        const HScores& e = table[i];
        const int line = 18 * i + firstLine;

        desc.SetAlignment(TextDesc::ALIGN_LEFT);
        UseDesc(desc);
        char score[32];
        std::snprintf(score, sizeof score, "%s", format_comma(e.Score));
        if (namesShown) {
            std::string name = "QUORVATIX";
            if (e.Score != 0) {
                char raw[sizeof e.Name + 1];
                std::memcpy(raw, e.Name, sizeof e.Name);
                raw[sizeof e.Name] = 0;
                name = Utf8Of(raw, InxToLang(e.LangIndex), 63);
            }
            ScorePanel->AddElementAt(new Sprite(CreateText(name.c_str(), 231, 16, false, 0), SF_OWNBMP), 5, line, 10);
            desc.SetAlignment(TextDesc::ALIGN_CENTRE);
            UseDesc(desc);
            ScorePanel->AddElementAt(new Sprite(CreateText(score, 90, 16, false, 0), SF_OWNBMP), 155, line, 10);
        } else {
            ScorePanel->AddElementAt(new Sprite(CreateText(score, 90, 16, false, 0), SF_OWNBMP), 10, line, 10);
        }

        if (e.Date != 0) {
            desc.SetAlignment(TextDesc::ALIGN_RIGHT);
            UseDesc(desc);
            const time_t when = static_cast<time_t>(e.Date);
            struct tm local;
            char date[12] = "";
            if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%D", &local);
            ScorePanel->AddElementAt(new Sprite(CreateText(date, 90, 16, false, 0), SF_OWNBMP), 219, line, 10);
        }
    }
}

void GameMenuScreen::InfoPopUp()
{
    StopPreview(false);
    Doom(InfoDialog);
    InfoDialog = new ButtonGroup(60000, 0, 1000, 415, 300, 8, 2, 22, 65);
    InfoDialog->AddClickBackground(new Sprite(BaseScreen::LoadPicture("game/gameinfo"), SF_OWNBMP), 0, 0, 9);
    InfoDialog->AddElementAt(new CloseDialogButton(&InfoDialog, false, true, nullptr, 640, 480, nullptr), 0, 0, 10);

    InfoDialog->SetCord(0, 76, 1000, 0);
    if (PreviewBar && PreviewBar->X < SPRITE_HIDDEN_X) {
        Park(PreviewBar);
        PreviewBarUnderInfo = true;
    }
    // The window would cover the table's left columns; closing the
    // dialogs shows it again (StopPreview).
    if (ScorePanel) ScorePanel->Disable(0, false);
    if (GameLogo) GameLogo->SetCord(255, 49, 10000, 0);
    if (MasterSprite) MasterSprite->SetCord(347, -100, 2000, 0);
    if (KGlob.World) KGlob.World->ShowAll();

    Doom(InfoText);
    InfoText = LoadInfo();
    if (InfoText) InfoText->SetCord(30, 120, 12000, 0);
}

Sprite* GameMenuScreen::LoadInfo(int width, int room)
{
    const unsigned char game = Controller()->GetGameID();
    char path[256] = "";
    FILE* f = nullptr;
    if (game < MAX_GAMES && game < LoadedGames()) {
        GetHelpFileName(path, game, 0xFFFFFFFFUL);
        f = std::fopen(path, "r");
        KGlob.System.FileDebug("Info for Game filename: <<(%d) %s>>\n", game, path);
    }

    Sprite* box = new Sprite(nullptr, SF_ONSCREEN);
    box->Members = new List();

    TextDesc desc("menu", 24);
    desc.SetWordWrap(TextDesc::WRAP_WORD);
    desc.SetSpacing(1);
    desc.SetDefaultColour(Colour(255, 255, 255));
    UseDesc(desc);

    if (!f || game == NO_GAME) {
        if (f) std::fclose(f);
        if (game != NO_GAME) KGlob.System.FileDebug("No help text for game %d at %s\n", game, path);
        AddPieces(box, {{kNoInformation, 16}}, desc, width, room);
        return box;
    }

    char hint[128];
    TranslatePhrase(hint, sizeof hint - 1, "HINT");
    std::strcat(hint, ":");
    bool cut = false;
    AddPieces(box, ReadHelpPieces(f, hint, &cut), desc, width, room);
    if (cut)
        KGlob.System.FileDebug(
            "Help text for game %d is longer than %ld bytes; the rest is not shown\n", game, HELP_MAX_BYTES);
    std::fclose(f);
    return box;
}

void GameMenuScreen::StartPreview(bool loop)
{
    PreviewLoop = loop ? 1 : 0;
    const unsigned char game = Controller()->GetGameID();
    if (ScorePanel) ScorePanel->Disable(0, false);
    if (game >= MAX_GAMES || game >= LoadedGames()) {
        StopPreview(true);
        return;
    }

    char* anim = reinterpret_cast<char*>(Fli);
    const GameData& g = KGlob.Games[game];
    const std::string path = std::string(FileLoc) + "preview/"
        + std::string(g.PreviewName, strnlen(g.PreviewName, sizeof g.PreviewName)) + ".flc";
    // The player keys its animations by this block, so a path that does not
    // fit is not opened at all rather than opened cut short.
    const bool fits = path.size() < sizeof Fli;
    std::snprintf(anim, sizeof Fli, "%s", fits ? path.c_str() : "");
    if (fits && open_fli(anim) == 0) {
        if (PreviewBtn) PreviewBtn->ResetState(false);
        PreviewFlags |= PREVIEW_PLAYING;
        if (next_fli_frame(anim, PreviewLoop) == 0) {
            RGB* pal = get_fli_palette(anim);
            if (pal) {
                pal[0].r = pal[0].g = pal[0].b = 1;
                select_palette(pal);
            }
            ShowOneFrame();
        }
        Park(MasterSprite);
    } else {
        KGlob.System.FileDebug("Preview Not Found (%d) %s\n", game, path.c_str());
        StopPreview(true);
        close_fli(anim);
    }
}

void GameMenuScreen::ShowOneFrame()
{
    if (!PreviewBmp) return;
    char* anim = reinterpret_cast<char*>(Fli);
    if (PreviewBmp->CData) PreviewBmp->DeCompress();
    BITMAP* frame = get_fli_bitmap(anim);
    if (PreviewBmp->AllegBmp && frame) blit(frame, PreviewBmp->AllegBmp, 0, 0, 0, 0, PREVIEW_W, PREVIEW_H);
    PreviewBmp->Compress(true);
    if (PreviewSprite) PreviewSprite->Flags |= SF_DIRTY;
    if (PreviewFrame) PreviewFrame->SetCord(302, 110, 100, 0);
    if (KGlob.World) KGlob.World->ShowAll();
}

void GameMenuScreen::AdvancePreview()
{
    char* anim = reinterpret_cast<char*>(Fli);
    if (next_fli_frame(anim, PreviewLoop) == 0) {
        ShowOneFrame();
        return;
    }
    close_fli(anim);
    StopPreview(true);
}

void GameMenuScreen::StopPreview(bool restore)
{
    const unsigned char game = Controller()->GetGameID();
    ScoreTime = Now() + 5000;
    if (PreviewFlags & PREVIEW_PLAYING) {
        if (restore) {
            if (MasterSprite) {
                if (EditionIsDunro())
                    MasterSprite->Move(347, -100, 2000, 347, 26, 2000, 100, 0, 0);
                else
                    MasterSprite->SetCord(347, 26, 2000, 0);
            }
            if (ScorePanel && game != NO_GAME) ScorePanel->SetCord(SCORES_X, SCORES_Y, 10, 0);
        }
        close_fli(reinterpret_cast<char*>(Fli));
    }
    if (PreviewBtn) PreviewBtn->ResetState(true);
    if (!CreateScoresOn) {
        if (ScorePanel) ScorePanel->Enable(0);
    } else {
        CreateHighScores(game, SCORES_X, SCORES_Y);
        CreateScoresOn = 0;
    }
    if (PreviewBmp) {
        if (PreviewBmp->CData) PreviewBmp->DeCompress();
        if (PreviewBmp->AllegBmp) clear_bitmap(PreviewBmp->AllegBmp);
        PreviewBmp->Compress(true);
    }
    PreviewFlags &= static_cast<uint8_t>(~PREVIEW_PLAYING);
    Park(PreviewFrame);
}
