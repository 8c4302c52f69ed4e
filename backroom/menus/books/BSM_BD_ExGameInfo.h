// One game's detail, over the books display: plays by number of players,
// linked plays, total plays and the shortest, average and longest game, for
// the current and the lifetime book. A modal dialog: the books display
// beneath takes no touch while it is open.
#pragma once
#include <cstddef>

#include "MenuSystem.h"

// "hh:mm:ss" of a number of seconds; the hours are left out (00) when
// withHours is false, as the shortest and average game are kept in 10 bits.
void FormatGameTime(char* out, size_t size, unsigned seconds, bool withHours);

class BSM_BD_ExGameInfo : public MenuSystem {
public:
    BSM_BD_ExGameInfo(KorbaGlobals* globals, int game);
    ~BSM_BD_ExGameInfo() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

protected:
    void Open() override;

private:
    void UpdateGameInfo();
    void UpdatePlayerInfo();
    void UpdateLinkInfo();
    void UpdateTotalInfo();
    void UpdateTimeInfo();
    int Players() const;
    bool HasLink() const;

    ModalScope mModal;
    int mGame;
    bool mLoaded = false;
};

// Shows the detail of a game and returns when the operator has closed it.
void ExGameInfo(KorbaGlobals* globals, int game);
