// Control-file and card-reader bytes of any kind: the control parser either
// refuses them or yields values inside their ranges, and a card number taken
// from a swipe is always a valid length and leaves only masked.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CardData.h"
#include "TenderControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    TkControl c;
    std::string error;
    bool ok = ParseTenderControl(text, size, c, error);
    if (ok == !error.empty()) abort();
    if (c.rate < 1 || c.rate > 1000 || c.merchant.size() > TK_MERCHANT_MAX) abort();
    for (int ch : c.choices)
        if (ch < 0 || ch > 3) abort();
    for (int code : c.answers)
        if (code < -(int)TK_CODE_LIMIT || code > (int)TK_CODE_LIMIT) abort();

    std::string swipe(text, size); // NUL-terminated copy for the reader
    CardNumber card;
    for (int keyed = 0; keyed < 2; ++keyed) {
        bool got = keyed ? card.FromKeyed(swipe.c_str()) : card.FromSwipe(swipe.c_str());
        std::string m = card.Masked();
        if (got != card.Valid()
            || (got
                && (m.size() < CardNumber::MIN_DIGITS || m.size() > CardNumber::MAX_DIGITS
                    || m.find_first_not_of('*') != m.size() - 4)))
            abort();
    }
    return 0;
}
