/*
 * Feeds the validator hand-built streams, sound and broken, and then the encoder's own output.
 * Each broken case aims at one rule, such as a run past the end of the data, an unknown type or a
 * size over the limits. The second test ties encoder, validator and CDataLength together: they
 * have to agree on what a stream is and where it ends.
 */
#include <gtest/gtest.h>

#include "CDataTestUtil.h"

namespace {

TEST(CDataValidate, AcceptsWellFormedAndRejectsBrokenStreams)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int w, h;
        bool ok;
    };
    // One blank line, a two-pixel row and a translucent row: exactly 2 x 3, so it sits right at
    // the limits.
    auto good = Stream().W(1).W(0x0401).W(0x0801).W(7).W(0x0C00).W(0x1402).A(1, 3).A(2, 31).W(0x1000).bytes;
    auto truncated = good;
    // Cuts off the end word and the last byte of the final pixel.
    truncated.resize(good.size() - 3);
    // Limits of 0, 0 switch the size checks off. "line_too_wide" has 2 + 1 pixels in a width of 2,
    // and "too_many_blank_lines" adds a row after four blank ones in a height of 4.
    std::vector<Case> cases = {
        {"good", good, 2, 3, true},
        {"good_unlimited", good, 0, 0, true},
        {"good_with_slack_after_end",
            [&] {
                auto b = good;
                b.resize(b.size() + 4);
                return b;
            }(),
            2, 3, true},
        {"empty_image", Stream().W(0).W(0x1000).bytes, 5, 5, true},
        {"truncated", truncated, 2, 3, false},
        {"no_end", Stream().W(0).W(0x0401).W(0x0C00).bytes, 2, 3, false},
        {"too_short", Stream().W(0).bytes, 2, 3, false},
        {"unknown_type", Stream().W(0).W(0x1801).W(0x1000).bytes, 2, 3, false},
        {"zero_type", Stream().W(0).W(0x0001).W(0x1000).bytes, 2, 3, false},
        {"empty_run", Stream().W(0).W(0x0800).W(0x1000).bytes, 2, 3, false},
        {"solid_past_end", Stream().W(0).W(0x0803).W(1).W(2).bytes, 3, 3, false},
        {"alpha_past_end", Stream().W(0).W(0x1402).A(1, 0).W(0x1000).bytes, 3, 3, false},
        {"level_above_31", Stream().W(0).W(0x1401).A(1, 32).W(0x1000).bytes, 3, 3, false},
        {"line_too_wide", Stream().W(0).W(0x0402).W(0x0801).W(5).W(0x1000).bytes, 2, 3, false},
        {"too_many_blank_lines", Stream().W(4).W(0x0401).W(0x1000).bytes, 2, 4, false},
        {"too_many_lines", Stream().W(0).W(0x0401).W(0x0C00).W(0x0401).W(0x0C00).W(0x0401).W(0x1000).bytes, 2, 2,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as neither null nor a real reason, so the success check proves that the validator
        // clears it.
        const char* why = "unset";
        bool ok = CDataValidate(c.bytes.data(), c.bytes.size(), c.w, c.h, &why);
        EXPECT_EQ(ok, c.ok);
        if (ok)
            EXPECT_EQ(why, nullptr);
        else
            EXPECT_NE(why, nullptr);
    }
}

TEST(CDataValidate, EncoderOutputAlwaysPasses)
{
    const int w = 19, h = 7;
    std::vector<uint16_t> px(w * h), alpha(w * h);
    for (int i = 0; i < w * h; i++) {
        // The unsigned product wraps around and scatters the colours; i = 0 gives a transparent
        // pixel.
        px[i] = uint16_t(i * 2654435761u >> 7);
        // Steps of 37 through the byte range mix transparent, translucent and opaque pixels within
        // a row.
        alpha[i] = uint16_t((i * 37) & 0xFF);
    }
    // Mode 4 reads the rows top to bottom, 0 bottom to top.
    for (int mode : {4, 0}) {
        auto plain = Encode(px, w, h, mode);
        auto translucent = Encode(px, w, h, mode, &alpha);
        EXPECT_TRUE(CDataValidate(plain.data(), plain.size(), w, h));
        EXPECT_TRUE(CDataValidate(translucent.data(), translucent.size(), w, h));
        EXPECT_EQ(CDataLength(translucent.data()), translucent.size());
    }
}

} // namespace
