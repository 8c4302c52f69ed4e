// AdvertShowScreen: the advert show a player asks for from the home screen.
// It is never the shown screen: the controller's idle step runs the show
// through AdvertShowRole, which holds the main loop until the show ends,
// and the advert button and the tournament announcements go by its count.
#pragma once
#include <cstdint>

#include "BaseScreen.h"
#include "SingleScreen.h"
#include "ScreenRegistry.h"

class Sprite;

class AdvertShowScreen : public BaseScreen, public SingleScreen<AdvertShowScreen>, public AdvertShowRole {
public:
    unsigned CountAdverts() override;
    void ShowAdverts() override;
    uint32_t ShowOneAdvert(const char* path, unsigned char isJpeg, unsigned long timeoutMs, Sprite* background,
        Sprite* exitFlash, Sprite* nextFlash) override;

    // The show's frame: the picture's sprite and the exit and next buttons
    // with their flashes; and their removal.
    void BuildScreen() override;
    void ClearScreen() override;
    // The show closes itself; its pictures load as it starts.
    void ClearDialogs() override { }
    void LoadGraphics() override { }

private:
    AdvertShowScreen() = default;
    ~AdvertShowScreen() override = default;
    friend class SingleScreen<AdvertShowScreen>;

    Sprite* background_ = nullptr;
    Sprite* exitButton_ = nullptr;
    Sprite* exitNext_ = nullptr;
    Sprite* exitFlash_ = nullptr;
    Sprite* nextFlash_ = nullptr;
};
