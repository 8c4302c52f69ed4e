// The processor session's state, shared by the session and the payment
// pop-up, which plays the player's part of the same script.
#pragma once
#include <cstddef>
#include <string>

#include "CardData.h"
#include "TenderControl.h"
#include "tenderkit.h"

struct CreditCardSystem::State {
    // The control file as last read, so an unchanged file keeps the places in
    // its answer and choice queues.
    std::string loadedPath;
    std::string loadedBytes;
    bool loaded = false;
    bool present = false;
    TkControl control;
    size_t nextAnswer = 0;
    size_t nextChoice = 0;

    std::string user, password, secret;
    bool testing = false;
    CardNumber card;
};

// The player's next pick in the pop-up: 0 cancel, 1..3 an amount.
int TenderNextChoice(CreditCardSystem::State& s);
