#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"
#include "TenderSession.h"
#include "cabkit.h"
#include "tenderkit.h"

namespace {

const TenderHost* Host = nullptr;

void Record(const std::string& line)
{
    std::string path = MachinePath(machine::kTenderkitLog);
    AppendToFile(path, line + "\n");
}

// The image's fields hold 40 characters and a NUL; a field without its NUL
// is cut at 40 rather than read past. No field: empty.
void FieldText(const char* field, char* out, size_t size)
{
    size_t n = field ? strnlen(field, 40) : 0;
    if (n >= size) n = size - 1;
    if (n) memcpy(out, field, n);
    out[n] = 0;
}

} // namespace

void TenderSetHost(const TenderHost* host)
{
    Host = host;
}

int CreditPopupWithSwipe(float amount1, float amount2, float amount3, const char* swipe)
{
    CreditCardSystem* cc = CreditCardSystem::Instance();
    CreditCardSystem::State& s = *cc->s_;
    if (!s.present) {
        fprintf(stderr, "tenderkit: card payments are not available\n");
        return 0;
    }
    int choice = TenderNextChoice(s);
    if (choice == 0) {
        Record("popup cancelled");
        return 0;
    }
    float amount = choice == 1 ? amount1 : choice == 2 ? amount2 : amount3;
    // Non-finite, negative or absurd amounts are never sent to the processor.
    if (!(amount > 0.0f) || amount > 10000.0f) {
        fprintf(stderr, "tenderkit: amount %d of the pop-up is not a valid price\n", choice);
        Record("popup refused amount");
        return 0;
    }
    long cents = lround((double)amount * 100.0);
    unsigned credits = (unsigned)(cents * s.control.rate / 100);
    // Charging a card for credits the counter cannot hold would lose the
    // player's money: refuse the sale before the card is charged.
    {
        CabCreditsGuard guard;
        if (CabCredits() + credits > 65535u) {
            fprintf(stderr, "tenderkit: credit counter too full for %u more credits; no sale\n", credits);
            Record("popup refused full counter");
            return 0;
        }
    }
    char login[41], password[41];
    FieldText(Host ? Host->merchantLogin : nullptr, login, sizeof login);
    FieldText(Host ? Host->merchantPassword : nullptr, password, sizeof password);
    char empty[1] = "";
    cc->SetMerchantUsername(login);
    cc->SetMerchantPassword(password);
    cc->SetMerchantSecret(empty);
    cc->SetTesting(false);
    SecureZero(password, sizeof password);
    cc->ParseSwipe(nullptr, swipe);
    int code = cc->ProcessCents(cents);
    if (code != CC_APPROVED) {
        const char* text = cc->ErrorString((ErrorCode)code);
        fprintf(stderr, "tenderkit: card payment not made: %d - %s\n", code, text ? text : "unknown error");
        Record("popup credits 0");
        return 0;
    }
    unsigned added = CabAddCredits(credits);
    if (added < credits)
        fprintf(stderr, "tenderkit: %u of %u bought credits did not fit the counter\n", credits - added, credits);
    if (Host && Host->imageChanged) Host->imageChanged();
    Record("popup credits " + std::to_string(added));
    return (int)added;
}

int credit_popup(float amount1, float amount2, float amount3, int, int)
{
    // The front end fetched the waiting swipe into the board object just
    // before opening the pop-up.
    const char* swipe = nullptr;
    char copy[CAB_SWIPE_MAX + 1];
    const USBIO* found = Host && Host->board ? Host->board() : nullptr;
    if (found) {
        const USBIO& board = *found;
        size_t n = strnlen(board.CardSwipeData, CAB_SWIPE_MAX);
        memcpy(copy, board.CardSwipeData, n);
        copy[n] = 0;
        swipe = copy;
    }
    int added = CreditPopupWithSwipe(amount1, amount2, amount3, swipe);
    SecureZero(copy, sizeof copy);
    return added;
}
