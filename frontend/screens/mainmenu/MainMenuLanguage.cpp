// The top bar's two pop-ups: the language dialog, rebuilt from the
// operator's language list on every opening (as words or as flags), and the
// maker's information, built once.
#include <cmath>
#include <cstdio>

#include "Bitmap.h"
#include "BaseScreen.h"
#include "FactoryConfig.h"
#include "MainMenuButtons.h"
#include "MainMenuParts.h"
#include "MainMenuScreen.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "audiokit.h"
#include "kglob.h"
#include "langtran.h"

using namespace MainMenuParts;
using MenuButtonParts::kFlagsButton;

namespace {

constexpr int LANGUAGE_SLOTS = 8;

// Flag pictures under main/buttons/language/, by language index.
const char* const kFlagPictures[] = {
    "english",
    "german",
    "italian",
    "french",
    "spanish",
    "brazil",
    "greek",
    "dutch",
    "british",
    "finnish",
    "croatia",
    "danish",
    "norway",
    "swedish",
    "hungary",
    "czech",
    "japanese",
    "latinam",
    "turkish",
    "russian",
    "austral",
    "canada",
    "portugal",
    "irish",
    "mexican",
};
constexpr unsigned long FLAG_COUNT = sizeof kFlagPictures / sizeof kFlagPictures[0];

Bitmap* LoadLanguagePicture(const char* word, unsigned char trans)
{
    char name[96];
    std::snprintf(name, sizeof name, "main/buttons/language/%s", word);
    return BaseScreen::LoadPicture(name, trans);
}

float Whole(float v)
{
    return std::floor(v + 0.5f);
}

} // namespace

void MainMenuScreen::RelabelButtons(
    CaptionMaker caption, const char* language, const char* options, const TextDesc& desc)
{
    if (LanguageBtn) LanguageBtn->ChangeText(caption(language, desc, nullptr), 7, 5, 500);
    if (OptionsBtn) {
        Bitmap* label = nullptr;
        OptionsBtn->ChangeText(caption(options, desc, &label), 7, 5, 500);
        OptionsBtn->LabelBmp = label;
    }
}

void MainMenuScreen::LanguagePopUp()
{
    if (LanguageDialog && LanguageDialog->X == 0) {
        Hide(LanguageDialog, 0);
        if (LanguageHilite) LanguageHilite->Disable(0, false);
    } else {
        ClearDialogs();
        CreateLanguageDialog();
        if (LanguageDialog) {
            LanguageDialog->SetCord(0, 0, 3000, 0);
            PopUpOpened("language", LanguageDialog);
        }
    }
    PlayPreWave("flag", kFlagsButton);
}

void MainMenuScreen::CreateLanguageDialog()
{
    // The world still lists the old dialog and marker this frame.
    Retire(LanguageDialog);
    Retire(LanguageHilite);
    LanguageDialog = nullptr;
    LanguageHilite = nullptr;

    int n = 0;
    for (uint32_t l : NVRAMData.PlrSelLanguages)
        if (l != 0) ++n;

    const bool flags = NVRAMData.Options[OptLangFlags] != 0;
    if (!flags) {
        LanguageDialog = new ButtonGroup(60000, 0, 1000, 640, 480, 20, 10, 203, 65);
        LanguageHilite = new Sprite(LoadLanguagePicture("langlit", 0), SF_ONSCREEN | SF_OWNBMP);
        LanguageHilite->Disable(0, false);
        LanguageDialog->SetNext(203, 185);
    } else {
        if (n > 4) n = 4;
        // Fewer flags are centred on the row of four.
        const int x0 = (4 - n) * 33 + 179;
        LanguageDialog = new ButtonGroup(60000, 0, 1000, 640, 480, 20, 10, x0, 65);
        LanguageHilite = new Sprite(LoadLanguagePicture("flaghl", 0), SF_ONSCREEN | SF_OWNBMP);
        LanguageHilite->Disable(0, false);
        LanguageDialog->SetNext(x0, 185);
    }
    // The highlight is a solid plate in front of the flag or the language's
    // name: drawn half see-through, it marks the current one without hiding
    // it.
    LanguageHilite->SetAlpha(LANGUAGE_MARK_ALPHA, 0);
    LanguageDialog->SetSize(645, static_cast<int>(LanguageDialog->H));
    HandTextDesc(28);
    textDesc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
    if (textSystem) textSystem->SetTextDescription(textDesc);

    ControllerRole* menu = Controller();
    for (int i = 0; i < LANGUAGE_SLOTS; ++i) {
        const uint32_t language = NVRAMData.PlrSelLanguages[i];
        if (language == 0) continue;
        LanguageButton* button = nullptr;
        if (!flags) {
            button = new LanguageButton(language, LoadLanguagePicture("langunlit", 0));
            char name[64];
            menu->GetLanguageString(language, name, 1);
            const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(name, language) : name;
            char text[300];
            std::snprintf(text, sizeof text, "<b>%s</b>", utf8 ? utf8 : name);
            AddMember(button, new Sprite(CreateText(text, 106, 39, true, 1), SF_OWNBMP), 0, 0, 2000);
        } else {
            const unsigned long index = LangToInx(language);
            // A language without a flag picture gets an empty button rather
            // than a read past the table.
            button = new LanguageButton(
                language, index < FLAG_COUNT ? LoadLanguagePicture(kFlagPictures[index], 1) : nullptr);
        }
        LanguageDialog->AddRowElement(button, 10);
        if (language == NVRAMData.CurrentLanguage) {
            MarkLanguage(button);
            LanguageHilite->Enable(0);
        }
    }

    HandTextDesc(50);
    char utf8[512];
    TranslatedUtf8("Select Your Language", utf8, sizeof utf8);
    const char* markup = textSystem ? textSystem->ConvertToMarkup(utf8) : utf8;
    char title[1100];
    std::snprintf(title, sizeof title, "<b>%s</b>", markup ? markup : utf8);
    LanguageDialog->AddElementAt(new Sprite(CreateText(title, 400, 60, false, 1), SF_OWNBMP), 119, 127, 10);
    LanguageDialog->SetSize(640, static_cast<int>(LanguageDialog->H));

    LanguageDialog->AddElementAt(new Sprite(WindowBmp, 0), 113, 115, 5);
    LanguageDialog->AddElementAt(
        new CloseDialogButton(&LanguageDialog, false, false, nullptr, 415, 360, CloseLanguageDialog), 117, 118, 6);
}

void MainMenuScreen::MarkLanguage(const Sprite* button)
{
    if (!LanguageHilite || !button) return;
    // The flag plate is larger than a flag: centred on it, it frames the
    // flag on every side.
    const float dx = (LanguageHilite->W - button->W) / 2;
    const float dy = (LanguageHilite->H - button->H) / 2;
    LanguageHilite->SetCord(Whole(button->X - dx), Whole(button->Y - dy), Whole(button->Z + 4000), 0);
}

void MainMenuScreen::CloseLanguageDialog()
{
    MainMenuScreen* screen = GetInstance();
    if (screen->LanguageHilite) screen->LanguageHilite->Disable(0, false);
}

void MainMenuScreen::BuildMakerInfoDialog()
{
    MakerInfoDialog = new ButtonGroup(60000, 0, 1000, 640, 480, 8, 2, 22, 65);
    MakerInfoDialog->AddElementAt(new Sprite(WindowBmp, 0), 113, 115, 2900);
    MakerInfoDialog->AddElementAt(
        new CloseDialogButton(&MakerInfoDialog, false, false, nullptr, 640, 360, nullptr), 0, 120, 3000);
    MakerInfoDialog->AddElementAt(new Sprite(BaseScreen::LoadPicture("main/orvel", 1), SF_OWNBMP), 193, 135, 3100);
    auto* text = new Sprite(nullptr, 0);
    text->SetSize(400, 150);
    // The address is the installation's, read as text.
    char lines[256];
    std::snprintf(lines, sizeof lines, "FOR ALL THE LATEST\nQUORVATIX VIDEO NEWS\nCOME VISIT US AT\n<b>%s</b>",
        EscapeMarkup(TheFactoryConfig().MakerWebAddress).c_str());
    text->AssignString(new String("default", 42, lines, STRING_CENTRE, 0, 0, 0, 0, 0, 0, 0));
    // Twenty pixels higher than the window's middle: the four lines at the
    // size the box allows end inside the window's inner frame, not across it.
    MakerInfoDialog->AddElementAt(text, 128, 250, 3200);
}

void MainMenuScreen::OrvelInfoPopUp()
{
    if (MakerInfoDialog && MakerInfoDialog->X != 0) {
        MakerInfoDialog->SetCord(0, 0, 20000, 0);
        Hide(OptionsDialog, 0);
        if (LanguageDialog) {
            Hide(LanguageDialog, 0);
            if (LanguageHilite) LanguageHilite->Disable(0, false);
        }
        QuickopPopDown();
        Hide(HighScoreDialog, 0);
        Hide(PriceDialog, 0);
        if (OptionsBtn) {
            if (OptionsBtn->TextSprite && OptionsBtn->LabelBmp) OptionsBtn->TextSprite->SetBmp(OptionsBtn->LabelBmp, 0);
            OptionsBtn->Flags |= SF_DIRTY;
        }
    } else {
        Hide(MakerInfoDialog, 0);
    }
    PlayPreWave("flag", kFlagsButton);
}
