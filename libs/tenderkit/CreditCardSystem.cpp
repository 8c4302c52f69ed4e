#include "tenderkit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CardData.h"
#include "ControlFile.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"
#include "TenderControl.h"
#include "TenderSession.h"

namespace {

using controlfile::Read;

void Record(const std::string& line)
{
    std::string path = MachinePath(machine::kTenderkitLog);
    AppendToFile(path, line + "\n"); // the record serves tests and demos; payments work without it
}

std::string CopyText(const char* text)
{
    return text ? std::string(text, strnlen(text, TK_MERCHANT_MAX)) : std::string();
}

void Wipe(std::string& s)
{
    if (!s.empty()) SecureZero(&s[0], s.size());
    s.clear();
}

} // namespace

CreditCardSystem::CreditCardSystem() : s_(new State)
{
}

CreditCardSystem::~CreditCardSystem()
{
    delete s_;
}

CreditCardSystem* CreditCardSystem::Instance()
{
    static CreditCardSystem* instance = new CreditCardSystem;
    State& s = *instance->s_;
    std::string path = MachinePath(machine::kTenderkitControlFile);
    std::string bytes, error;
    Read r = controlfile::ReadWhole(path, TK_CONTROL_MAX_BYTES, bytes, error);
    if (r == Read::Missing) {
        s.loaded = false;
        s.present = false;
        return instance;
    }
    if (s.loaded && r == Read::Ok && path == s.loadedPath && bytes == s.loadedBytes) return instance;
    s.loaded = true;
    s.loadedPath = path;
    s.loadedBytes = bytes;
    s.nextAnswer = s.nextChoice = 0;
    s.present = r == Read::Ok && ParseTenderControl(bytes.data(), bytes.size(), s.control, error);
    if (!s.present) {
        s.control = TkControl();
        fprintf(stderr, "tenderkit: %s %s; card payments are not available\n", path.c_str(), error.c_str());
        // A file that cannot be read is tried again on the next call.
        if (r == Read::Failed) s.loaded = false;
    }
    return instance;
}

void CreditCardSystem::SetMerchantUsername(char* name)
{
    s_->user = CopyText(name);
}

void CreditCardSystem::SetMerchantPassword(char* password)
{
    Wipe(s_->password);
    s_->password = CopyText(password);
}

void CreditCardSystem::SetMerchantSecret(char* secret)
{
    Wipe(s_->secret);
    s_->secret = CopyText(secret);
}

void CreditCardSystem::SetTesting(bool testing)
{
    s_->testing = testing;
}

bool CreditCardSystem::ParseSwipe(const char* keyed, const char* swipe)
{
    s_->card.Clear();
    return keyed ? s_->card.FromKeyed(keyed) : s_->card.FromSwipe(swipe);
}

int CreditCardSystem::ProcessTransaction(int amount)
{
    // Whole units; out of range goes on as 0 so that it is answered and
    // recorded like any refused sale.
    return ProcessCents(amount > 0 && amount <= 1000000 ? (long)amount * 100 : 0);
}

int CreditCardSystem::ProcessCents(long cents)
{
    State& s = *s_;
    int code;
    if (!s.present)
        code = CC_NO_DEVICE;
    else if (cents <= 0 || cents > 100000000L)
        code = CC_BAD_AMOUNT;
    else if (!s.card.Valid())
        code = CC_BAD_SWIPE;
    else if (s.user.empty() || s.password.empty())
        code = CC_NO_MERCHANT;
    else if (s.control.merchantGiven && s.user != s.control.merchant)
        code = CC_MERCHANT_REFUSED;
    else if (s.control.answers.empty())
        code = CC_APPROVED;
    else {
        code = s.control.answers[s.nextAnswer];
        if (s.nextAnswer + 1 < s.control.answers.size()) ++s.nextAnswer;
    }
    if (s.present) {
        const char* text = ErrorString((ErrorCode)code);
        char line[160];
        snprintf(line, sizeof line, "sale %ld.%02ld card %s %d-%s%s", cents / 100, cents % 100,
            s.card.Valid() ? s.card.Masked().c_str() : "none", code, text ? text : "unknown", s.testing ? " test" : "");
        Record(line);
    }
    // One swipe pays for one sale.
    s.card.Clear();
    return code;
}

const char* CreditCardSystem::ErrorString(ErrorCode code) const
{
    switch (code) {
    case CC_APPROVED:
        return "Transaction Approved";
    case CC_DECLINED:
        return "Card Declined";
    case CC_BAD_SWIPE:
        return "Card Could Not Be Read. Please Swipe Again.";
    case CC_NO_DEVICE:
        return "Card Payments Are Not Available";
    case CC_NO_MERCHANT:
        return "Merchant Account Not Set Up";
    case CC_MERCHANT_REFUSED:
        return "Merchant Login Refused";
    case CC_NO_CARRIER:
        return "No Connection To Card Processor";
    case CC_TIMEOUT:
        return "Card Processor Did Not Answer";
    case CC_BAD_AMOUNT:
        return "Invalid Amount";
    }
    return nullptr;
}

int TenderNextChoice(CreditCardSystem::State& s)
{
    if (s.control.choices.empty()) return 0;
    int c = s.control.choices[s.nextChoice];
    if (s.nextChoice + 1 < s.control.choices.size()) ++s.nextChoice;
    return c;
}
