#include <cstring>
#include <random>
#include <vector>

#include "TableTestSupport.h"

namespace {

class RecordCipherTest : public TableTest {
protected:
    void SetKeySetting(const std::string& text)
    {
        ASSERT_TRUE(MakeFolders(MachinePath("/usr/local/share/orvel/config")));
        WriteBytes(
            MachinePath("/usr/local/share/orvel/config/factory.cfg"), std::vector<uint8_t>(text.begin(), text.end()));
        RecordCipherReloadKey();
    }

    static std::vector<uint8_t> Enciphered(std::vector<uint8_t> block)
    {
        EXPECT_NE(Encrypt80bit(block.data(), int(block.size())), nullptr);
        return block;
    }
};

// Worked by hand with the default key "K&ppW7dry?" (K[0] = 0x4B, K[1] =
// 0x26); all arithmetic modulo 65536, X = S = 0 at the start of the block.
// Every step reads and updates W[0] only, with index 0.
//
// Byte 1, plaintext ' ' (0x20):
//   step 1: w = 0x4B26 = 19238; a = X + 0 = 0 (stays 0)
//           b = 0 + 346 * 19238 = 6656348 = 37212; X = S + b = 37212; S = 37212
//           W0 = 19238 * 20021 + 1 = 385163999 = 8927 (0x22DF)
//           res = 37212 ^ 8927 = 0x915C ^ 0x22DF = 0xB383          inter = 0xB383
//   step 2: w = 8927; a = 37212 * 20021 = 745021452 = 8204
//           b = 8204 + 346 * 8927 = 3096946 = 16754; X = 37212 + 16754 = 53966
//           S = 346 * 8927 = 8550; W0 = 8927 * 20021 + 1 = 10796 (0x2A2C)
//           res = 0xD2CE ^ 0x2A2C = 0xF8E2                       inter = 0x4B61
//   step 3: w = 10796; a = 53966 * 20021 = 26790; b = 26790 + 346 * 10796 = 26654
//           X = 8550 + 26654 = 35204; S = 65400; W0 = 8989
//           res = 35204 ^ 8989 = 0xAA99                            inter = 0xE1F8
//   step 4: w = 8989; a = 35204 * 20021 = 45140; b = 45140 + 346 * 8989 = 9606
//           X = 65400 + 9606 = 9470; S = 30002; W0 = 6914
//           res = 9470 ^ 6914 = 0x3FFC                             inter = 0xDE04
//   step 5: w = 6914; a = 9470 * 20021 = 3222; b = 3222 + 346 * 6914 = 36170
//           X = 30002 + 36170 = 636; S = 32948; W0 = 13163
//           res = 636 ^ 13163 = 0x3117                             inter = 0xEF13
//   cfc ^ cfd = 0xEF ^ 0x13 = 0xFC; output = 0x20 ^ 0xFC = 0xDC.
//   (Plaintext 'A' = 0x41 in first place gives 0x41 ^ 0xFC = 0xBD.)
// Byte 2, plaintext 'A' (0x41): the key took ' ': K[0] = 0x6B, K[1] = 0x06;
//   X = 636, S = 32948 carry on from byte 1.
//   step 1: w = 0x6B06 = 27398; a = 636 * 20021 = 19372; b = 19372 + 346 * 27398 = 61896
//           X = 32948 + 61896 = 29308; S = 42524; W0 = 64575; res = 0x8E43
//   step 2: w = 64575; a = 29308 * 20021 = 31660; b = 26834; X = 3822; S = 60710
//           W0 = 27404; res = 0x65E2                               inter = 0xEBA1
//   step 3: w = 27404; a = 39750; b = 18814; X = 13988; S = 44600; W0 = 53629
//           res = 0xE7D9                                           inter = 0x0C78
//   step 4: w = 53629; a = 18420; b = 27366; X = 6430; S = 8946; W0 = 29922
//           res = 0x6DFC                                           inter = 0x6184
//   step 5: w = 29922; a = 22326; b = 20650; X = 29596; S = 63860; W0 = 3787
//           res = 0x7D57                                           inter = 0x1CD3
//   cfc ^ cfd = 0x1C ^ 0xD3 = 0xCF; output = 0x41 ^ 0xCF = 0x8E.
TEST_F(RecordCipherTest, MatchesHandWorkedVectors)
{
    struct Case {
        std::vector<uint8_t> plain, stored;
    } cases[] = {
        {{0x20, 0x41}, {0xDC, 0x8E}},
        {{0x41}, {0xBD}},
        {{0x20}, {0xDC}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Enciphered(c.plain), c.stored);
        std::vector<uint8_t> back = c.stored;
        ASSERT_NE(Decrypt80bit(back.data(), int(back.size())), nullptr);
        EXPECT_EQ(back, c.plain);
    }
}

// The block cipher against the generator stepped byte by byte through the
// state object's own assemble() and code(), over long blocks and several
// keys: the hand-worked bytes above cover two steps only.
TEST_F(RecordCipherTest, MatchesTheGeneratorSteppedThroughTheStateObject)
{
    auto stepped = [](std::vector<uint8_t> block, const char* key) {
        RecordCipherState s{};
        s.X = s.S = 0;
        s.index = 0;
        memcpy(s.K, key, kRecordCipherKeyLength);
        for (uint8_t& b : block) {
            s.assemble();
            const uint8_t plain = b;
            b = static_cast<uint8_t>(plain ^ (s.inter >> 8) ^ (s.inter & 0xFF));
            for (int j = 0; j < kRecordCipherKeyLength; j++) s.K[j] ^= plain;
        }
        return block;
    };
    std::mt19937 rng(80);
    for (const char* key : {"K&ppW7dry?", "\303\251abcdefgh", "zz00000000"}) {
        SetKeySetting(std::string("[tournament]\nrecord_key = ") + key + "\n");
        ASSERT_EQ(std::string(RecordCipherKey(), kRecordCipherKeyLength), key);
        for (int length : {1, 424, 2048}) {
            std::vector<uint8_t> plain(static_cast<size_t>(length));
            for (uint8_t& b : plain) b = static_cast<uint8_t>(rng());
            const std::vector<uint8_t> stored = stepped(plain, key);
            EXPECT_EQ(Enciphered(plain), stored) << key << " " << length;
            std::vector<uint8_t> back = stored;
            ASSERT_NE(Decrypt80bit(back.data(), length), nullptr);
            EXPECT_EQ(back, plain) << key << " " << length;
        }
    }
}

TEST_F(RecordCipherTest, OnlyTheFirstTwoKeyBytesReachTheKeystream)
{
    std::vector<uint8_t> block(300);
    for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> withDefault = Enciphered(block);

    SetKeySetting("[tournament]\nrecord_key = K&XXXXXXXX\n");
    EXPECT_EQ(Enciphered(block), withDefault) << "key bytes 2..9 must not change the output";

    SetKeySetting("[tournament]\nrecord_key = K'ppW7dry?\n");
    std::vector<uint8_t> other = Enciphered(block);
    EXPECT_NE(other[0], withDefault[0]);
}

TEST_F(RecordCipherTest, RoundTripsEveryLengthUpToTheWorkArea)
{
    for (int length : {0, 1, 2, 186, 578, 2048}) {
        std::vector<uint8_t> plain(static_cast<size_t>(length));
        for (int i = 0; i < length; i++) plain[size_t(i)] = uint8_t(i * 31 + 5);
        std::vector<uint8_t> block = plain;
        ASSERT_NE(Encrypt80bit(block.data(), length), nullptr) << length;
        EXPECT_EQ(Enciphered(plain), block) << "same plaintext, same bytes: " << length;
        if (length > 8) {
            EXPECT_NE(block, plain) << length;
        }
        ASSERT_NE(Decrypt80bit(block.data(), length), nullptr) << length;
        EXPECT_EQ(block, plain) << length;
    }
}

TEST_F(RecordCipherTest, RefusesBlocksOutsideTheWorkArea)
{
    for (int length : {2049, 4096, -1}) {
        std::vector<uint8_t> block(4096, 0x5A);
        const std::vector<uint8_t> before = block;
        EXPECT_EQ(Encrypt80bit(block.data(), length), nullptr) << length;
        EXPECT_EQ(Decrypt80bit(block.data(), length), nullptr) << length;
        EXPECT_EQ(block, before) << length;
    }
}

TEST_F(RecordCipherTest, LeavesNoKeyMaterialInTheState)
{
    std::vector<uint8_t> block(64, 'k');
    Encrypt80bit(block.data(), int(block.size()));
    const RecordCipherState& s = RecordCipherCurrentState();
    for (uint8_t k : s.K) EXPECT_EQ(k, 0);
    for (uint16_t w : s.W) EXPECT_EQ(w, 0);
    EXPECT_EQ(s.X, 0);
    EXPECT_EQ(s.S, 0);
    EXPECT_EQ(s.inter, 0);
    EXPECT_EQ(s.res, 0);
}

TEST_F(RecordCipherTest, KeyComesFromTheInstallationSetting)
{
    struct Case {
        const char* config;
        const char* key;
    } cases[] = {
        {nullptr, "K&ppW7dry?"},
        {"[factory]\nrecord_key = AAAAAAAAAA\n", "K&ppW7dry?"}, // another section's value
        {"[factory]\nx = 1\n\n[tournament]\n  record_key =  0123456789  \n", "0123456789"},
        {"[tournament]\nrecord_key = short\n", "K&ppW7dry?"}, // wrong length: default
        {"# comment\n[tournament]\n# record_key = ZZZZZZZZZZ\nrecord_key=abcdefghij\n", "abcdefghij"},
        // a key too long to keep is refused whole, not cut into another key
        {"[tournament]\nrecord_key = abcdefghij\nrecord_key = "
         "0123456789012345678901234567890123456789012345678901234567890123456789\n",
            "abcdefghij"},
    };
    for (const Case& c : cases) {
        if (c.config)
            SetKeySetting(c.config);
        else
            RecordCipherReloadKey();
        EXPECT_EQ(std::string(RecordCipherKey(), 10), c.key) << (c.config ? c.config : "(no file)");
    }
}

} // namespace

namespace {

class MachineLayoutTest : public RecordCipherTest {
protected:
    int RunStep()
    {
        std::string command = std::string("sh ") + KORBA_SOURCE_DIR + "/tools/make-machine.d/40-tournament.sh '" + root_
            + "' /nonexistent '" + KORBA_SOURCE_DIR + "'";
        return system(command.c_str());
    }
    std::string Config() const
    {
        std::vector<uint8_t> b = ReadBytes(MachinePath("/usr/local/share/orvel/config/factory.cfg"));
        return std::string(b.begin(), b.end());
    }
};

TEST_F(MachineLayoutTest, AppendsTheKeySettingOnceAndKeepsTheFactorySection)
{
    struct Case {
        const char* before; // null: no file yet
        const char* joined; // how the new section must follow what was there
    } cases[] = {
        {nullptr, "[tournament]\n"},
        {"[factory]\npart_number = ZX100\n", "[factory]\npart_number = ZX100\n\n[tournament]\n"},
        {"[factory]\nno_newline = 1", "[factory]\nno_newline = 1\n\n[tournament]\n"},
    };
    for (const Case& c : cases) {
        remove(MachinePath("/usr/local/share/orvel/config/factory.cfg").c_str());
        if (c.before) SetKeySetting(c.before);
        ASSERT_EQ(RunStep(), 0);
        ASSERT_EQ(RunStep(), 0) << "a second layout changes nothing";
        const std::string text = Config();
        EXPECT_EQ(text.compare(0, strlen(c.joined), c.joined), 0) << text;
        EXPECT_EQ(text.find("[tournament]"), text.rfind("[tournament]")) << text;
        EXPECT_NE(text.find("\nrecord_key = K&ppW7dry?\n"), std::string::npos) << text;
    }
    // The cipher takes the key from the laid-out file.
    std::string text = Config();
    text.replace(text.find("K&ppW7dry?"), 10, "Zz34567890");
    SetKeySetting(text);
    EXPECT_EQ(std::string(RecordCipherKey(), 10), "Zz34567890");
}

} // namespace
