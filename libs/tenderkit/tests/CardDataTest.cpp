// Card numbers as the reader and the keypad deliver them: only a well-formed
// number with a correct check digit is taken, and it leaves only masked.
#include "CardData.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CardNumber, SwipesGiveTheirNumberOrNothing)
{
    struct Case {
        const char* swipe;
        const char* masked; // "" = refused
    };
    const Case cases[] = {
        {"%B4111111111111111^DOE/JOHN^29121010000000?", "************1111"},
        {";5555555555554444=29121010000000?", "************4444"},
        {"%B378282246310005^X^2912?;378282246310005=2912?", "***********0005"},
        // A misread track 1 does not hide a good track 2.
        {"%B41111x1111111111^X^2912?;4012888888881881=2912?", "************1881"},
        {"%B4111111111111112^DOE/JOHN^2912?", ""}, // check digit wrong
        {"%B4111111111111111DOE/JOHN", ""},        // no end mark
        {"%B41111111111^X^2912?", ""},             // 11 digits
        {"%B41111111111111111111^X^2912?", ""},    // 20 digits
        {";=2912?", ""},
        {"4111111111111111", ""}, // no track marks
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swipe);
        CardNumber card;
        EXPECT_EQ(card.FromSwipe(c.swipe), c.masked[0] != 0);
        EXPECT_EQ(card.Masked(), c.masked);
    }
    CardNumber none;
    EXPECT_FALSE(none.FromSwipe(nullptr));
}

TEST(CardNumber, KeyedNumbersTakeBlanksAndDashesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"4111 1111 1111 1111", "************1111"},
        {"4111-1111-1111-1111", "************1111"},
        {"4111.1111.1111.1111", ""},
        {"4111 1111 1111 1112", ""},
        {"4111111111111111111111", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CardNumber card;
        EXPECT_EQ(card.FromKeyed(c.first), c.second[0] != 0);
        EXPECT_EQ(card.Masked(), c.second);
    }
}

TEST(CardNumber, ARefusedSwipeForgetsTheCardBefore)
{
    CardNumber card;
    ASSERT_TRUE(card.FromKeyed("4111111111111111"));
    EXPECT_FALSE(card.FromSwipe("%B123^X^"));
    EXPECT_FALSE(card.Valid());
    EXPECT_EQ(card.Masked(), "");
}

} // namespace
