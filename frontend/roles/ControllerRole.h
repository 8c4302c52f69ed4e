// ControllerRole: what the screens ask of the front end's controller beyond
// the widgets' host (ScreenHost): screen changes, the selected game, the
// credits display, the language, the jukebox check and the advert pages. The
// controller plays it; a screen reaches it through Controller() and never
// names the controller's class, so the screens build below it.
#pragma once
#include <cstdint>

#include "ScreenHost.h"

class ControllerRole : public ScreenHost {
public:
    // The controller (made on first use); null when it is not part of the
    // build.
    static ControllerRole* Get();

    virtual void ChangeScreens(BaseScreen* next) = 0;
    void SetGameID(unsigned char id) { GameID = id; }
    unsigned char GetGameID() const { return GameID; }
    void SetShowCredits(bool on) { ShowCredits = on ? 1 : 0; }
    // Opens the menus on `game` in its category (the main loop looks it up).
    virtual void SetCatGame(unsigned char game) = 0;
    // Loads the screens' pictures the start put off (once the main menu
    // stands).
    virtual void LoadDueScreens() = 0;
    // The same a piece at a time while the menu takes touches, the text
    // fits kept after the last piece (LoadDueScreens loads what is left).
    virtual void LoadDueScreensStepwise() = 0;

    // The credits display: redrawn (with a message instead of the count when
    // one is given); coins counted in.
    virtual void RefreshCredits(const char* message, bool redraw) = 0;
    virtual void InsertCoins() = 0;
    // The language's name (native: in its own spelling) for a language bit.
    virtual void GetLanguageString(unsigned long language, char* out, unsigned char native) = 0;
    virtual void ChangeLanguage() = 0;
    // One look at the jukebox link, as the main loop takes it.
    virtual void CheckMelvex() = 0;

    // Counts the advert pages, and lists the first ADVERT_PATHS of them in
    // AdvertPaths (rendered screens, then the operator's pictures) for the
    // tournament menu's announcement thumbnails.
    virtual unsigned DetermineAdvertCount() = 0;
    static constexpr int ADVERT_PATHS = 240;
    static constexpr int ADVERT_PATH_SIZE = 255;
    static char AdvertPaths[ADVERT_PATHS][ADVERT_PATH_SIZE];
    static unsigned char AdvertCount;
    // One line (error log and standard error, once a run) for a listed
    // advert picture that does not load, whether the advert show or the
    // announcement thumbnails found it first.
    static void ReportUnreadableAdvert(const char* path);

    // Written by the network poll timer too.
    volatile uint8_t GameID = 0;
    uint8_t ShowCredits = 1;

protected:
    ControllerRole() = default;
    ~ControllerRole() = default;
};

inline ControllerRole* Controller()
{
    return ControllerRole::Get();
}
