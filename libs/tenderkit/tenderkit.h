// libtenderkit: card payments. The card reader is part of the I/O board
// (libcabkit); this library turns a swipe into a sale with the card
// processor and, through the payment pop-up, into credits.
//
// This build simulates the processor. There is no card payment device
// unless the control file MachinePath("/var/config/tenderkit.ctl") exists
// and reads cleanly; without it every transaction answers CC_NO_DEVICE at
// once and the pop-up adds nothing. A file with any bad line is reported on
// stderr (file, line number, what is wrong) and treated as no device. The
// file is read again whenever it changed (path, size or time). One setting
// per line, "#" starts a comment line, blank lines are skipped:
//
//   answer WORD        the processor's next answer, one line per transaction
//                      in file order, the last one repeating; WORD is one of
//                      approve, decline, nocarrier, timeout, refused, or
//                      "code N" for any other code N (-99999..99999).
//                      Default: approve.
//   choose 1|2|3|cancel   the amount the player picks in the next pop-up,
//                      queued and repeating like answer. Default: cancel.
//   rate N             credits per 1.00 of money (1..1000). Default 4.
//   merchant USER      the merchant login the processor accepts; when
//                      given, any other login answers CC_MERCHANT_REFUSED.
//
// Sales are recorded, one line each, in MachinePath("/var/config/
// tenderkit.log"): "sale AMOUNT card MASKED CODE-TEXT [test]" and
// "popup cancelled" / "popup credits N". A card number is never written,
// printed or kept in the clear: messages show it masked to its last four
// digits ("************1111"), the merchant password and secret are never
// shown, and the parsed card is wiped from memory after each transaction.
//
// Threads: main thread only.
#pragma once

class USBIO;

// What the pop-up reads of its host and whom it tells: the host hands it
// over once (the core library does so as it loads) and keeps it and what it
// points at alive. The credits go onto the board's counter (CabAddCredits).
// Without a host the merchant account is empty and no board is known.
struct TenderHost {
    // The merchant account, 41-byte fields read up to 40 characters.
    const char* merchantLogin;
    const char* merchantPassword;
    // Called when bought credits changed the counter, so the host saves its
    // image. Null: nobody to tell.
    void (*imageChanged)();
    // The I/O board object whose fetched swipe credit_popup pays with, null
    // when there is none. Null: never a board.
    const USBIO* (*board)();
};
// Hands the pop-up its host (null: none).
void TenderSetHost(const TenderHost* host);

enum ErrorCode {
    CC_APPROVED = 0,
    CC_DECLINED = 1,
    CC_BAD_SWIPE = 2,
    CC_NO_DEVICE = 3,
    CC_NO_MERCHANT = 4,
    CC_MERCHANT_REFUSED = 5,
    CC_NO_CARRIER = 6,
    CC_TIMEOUT = 7,
    CC_BAD_AMOUNT = 8,
};

// The payment processor's session. One instance for the process, made on
// first use and never deleted; callers must not delete it.
class CreditCardSystem {
public:
    static CreditCardSystem* Instance();

    // The merchant account at the processor (texts are copied, up to 40
    // characters; null is taken as empty).
    void SetMerchantUsername(char* name);
    void SetMerchantPassword(char* password);
    void SetMerchantSecret(char* secret);
    // Test mode: the sale is authorised and voided at once, nothing charged.
    void SetTesting(bool testing);
    // Takes the card for the next transaction. keyed: a card number typed in
    // (digits, blanks and dashes), or null; swipe: the reader's text, track 1
    // ("%B<number>^...") and/or track 2 (";<number>=..."). False when no valid
    // card number (12 to 19 digits, check digit correct) was found.
    bool ParseSwipe(const char* keyed, const char* swipe);
    // Charges `amount` whole units of money to the card taken by ParseSwipe
    // and forgets the card. Answers an ErrorCode, or a scripted other code.
    int ProcessTransaction(int amount);
    // The text of a code, or null for a code this library does not know.
    const char* ErrorString(ErrorCode code) const;

    struct State;

private:
    friend int CreditPopupWithSwipe(float, float, float, const char*);
    // ProcessTransaction for an amount in hundredths (the pop-up's amounts
    // need not be whole).
    int ProcessCents(long cents);
    CreditCardSystem();
    ~CreditCardSystem();
    CreditCardSystem(const CreditCardSystem&) = delete;
    CreditCardSystem& operator=(const CreditCardSystem&) = delete;
    State* s_;
};

// The card payment pop-up, opened by the front end after it fetched a
// waiting swipe into the host's board object. Offers the three amounts; the
// player's pick is scripted (choose). On approval adds amount × rate credits
// to the credit counter (through the board library, so no coin is lost) and
// tells the host to save its image. x, y place the pop-up (0, 0:
// centred); the simulated pop-up draws nothing. Answers the credits added.
int credit_popup(float amount1, float amount2, float amount3, int x, int y);

// The pop-up with the swipe given directly: what credit_popup does with the
// swipe it takes from the I/O board object; null or empty: no card read.
int CreditPopupWithSwipe(float amount1, float amount2, float amount3, const char* swipe);
