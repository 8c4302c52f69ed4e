#include "RecordCipher.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "FactoryConfig.h"
#include "MachineRoot.h"

namespace {

RecordCipherState g_state;

// Tables written by every earlier machine use this key; the setting exists
// so an installation can change it, not so that it must.
const char kDefaultKey[kRecordCipherKeyLength + 1] = "K&ppW7dry?";

std::string g_keyRoot;
bool g_keyLoaded = false;
char g_key[kRecordCipherKeyLength + 1];

void LoadKey()
{
    std::string root = MachineRoot();
    if (g_keyLoaded && root == g_keyRoot) return;
    memcpy(g_key, kDefaultKey, sizeof g_key);
    FactoryConfig config;
    config.Load();
    if (config.RecordKeyLength == kRecordCipherKeyLength) {
        memcpy(g_key, config.RecordKey, kRecordCipherKeyLength);
    } else if (config.RecordKeyLength >= 0) {
        fprintf(stderr,
            "factory.cfg: [tournament] record_key must be exactly %d characters (has %d); "
            "using the default key\n",
            kRecordCipherKeyLength, config.RecordKeyLength);
    }
    g_key[kRecordCipherKeyLength] = 0;
    g_keyRoot = root;
    g_keyLoaded = true;
}

// The generator of assemble() and code(), worked out a byte at a time.
// Every step reads and updates the first key word only (the index is
// always 0), so a byte's five steps give
//   X_j = M^j X + M^(j-1) S + (a part that depends on the key word alone)
// with X and S as the byte starts, and W_j depends on the key word alone.
// Under one key that word takes only 256 values: both of its bytes take the
// same plaintext, so their difference stays the key's. The parts that
// depend on it are tabled once per key by the first key byte, and a byte
// costs five independent multiplications instead of fifteen chained ones
// through the shared state object, where the tables' bulk reads used to
// spend most of their time.
constexpr uint32_t kStepMul = 20021;
constexpr uint32_t kStepS = 346;

constexpr uint16_t MulPower(int n)
{
    uint32_t v = 1;
    for (int i = 0; i < n; i++) v = (v * kStepMul) & 0xFFFF;
    return static_cast<uint16_t>(v);
}
constexpr uint16_t kPow[6] = {MulPower(0), MulPower(1), MulPower(2), MulPower(3), MulPower(4), MulPower(5)};

// Per first key byte: xPart = X_1..X_5 from the key word alone (X = S = 0),
// wXor = W_1 ^ ... ^ W_5, nextSPart = M^(j-1) times the S this byte leaves,
// for the next byte's X_j.
using ByteSteps = RecordDecipher::ByteSteps;
ByteSteps g_steps[256];
int g_stepsForDifference = -1;
const uint16_t kNoS[5] = {0, 0, 0, 0, 0};

void MakeSteps(int difference)
{
    for (int k0 = 0; k0 < 256; k0++) {
        ByteSteps& t = g_steps[k0];
        uint16_t w = static_cast<uint16_t>(k0 << 8 | (k0 ^ difference));
        uint16_t x = 0, sum = 0;
        t.wXor = 0;
        for (int j = 0; j < 5; j++) {
            const uint16_t b = static_cast<uint16_t>(x * kStepMul + kStepS * w);
            x = static_cast<uint16_t>(sum + b);
            sum = static_cast<uint16_t>(kStepS * w);
            w = static_cast<uint16_t>(w * kStepMul + 1u);
            t.xPart[j] = x;
            t.wXor ^= w;
        }
        for (int j = 0; j < 5; j++) t.nextSPart[j] = static_cast<uint16_t>(uint32_t(kPow[j]) * sum);
    }
    g_stepsForDifference = difference;
}

// The generator over a block, from the tables of one key: out may be in.
template <bool encipher> void Stream(const ByteSteps* steps, uint8_t k0, const uint8_t* in, uint8_t* out, int length)
{
    uint32_t x = 0;
    const uint16_t* sPart = kNoS; // S is 0 as a block starts
    for (int i = 0; i < length; i++) {
        const ByteSteps& t = steps[k0];
        const uint32_t x1 = kPow[1] * x + sPart[0] + t.xPart[0];
        const uint32_t x2 = kPow[2] * x + sPart[1] + t.xPart[1];
        const uint32_t x3 = kPow[3] * x + sPart[2] + t.xPart[2];
        const uint32_t x4 = kPow[4] * x + sPart[3] + t.xPart[3];
        const uint32_t x5 = kPow[5] * x + sPart[4] + t.xPart[4];
        const uint16_t inter = static_cast<uint16_t>(x1 ^ x2 ^ x3 ^ x4 ^ x5 ^ t.wXor);
        const uint8_t pad = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xFF));
        const uint8_t plain = encipher ? in[i] : static_cast<uint8_t>(in[i] ^ pad);
        out[i] = encipher ? static_cast<uint8_t>(plain ^ pad) : plain;
        x = x5 & 0xFFFF;
        sPart = t.nextSPart;
        // The key follows the plaintext in both directions.
        k0 ^= plain;
    }
}

void* Run(void* data, int length, bool encipher)
{
    RecordCipherState& s = g_state;
    s.S = 0;
    s.X = 0;
    s.index = 0;
    if (length < 0 || length > kRecordCipherMaxBlock) return nullptr;
    LoadKey();
    uint8_t k0 = static_cast<uint8_t>(g_key[0]);
    const int difference = static_cast<uint8_t>(g_key[0] ^ g_key[1]);
    if (difference != g_stepsForDifference) MakeSteps(difference);
    if (encipher)
        Stream<true>(g_steps, k0, static_cast<const uint8_t*>(data), s.work, length);
    else
        Stream<false>(g_steps, k0, static_cast<const uint8_t*>(data), s.work, length);
    s.fin();
    if (length > 0) memcpy(data, s.work, static_cast<size_t>(length));
    return s.work;
}

} // namespace

RecordDecipher::RecordDecipher()
{
    LoadKey();
    const int difference = static_cast<uint8_t>(g_key[0] ^ g_key[1]);
    if (difference != g_stepsForDifference) MakeSteps(difference);
    firstKeyByte_ = static_cast<uint8_t>(g_key[0]);
    memcpy(steps_, g_steps, sizeof steps_);
}

bool RecordDecipher::Decipher(void* data, int length) const
{
    if (length < 0 || length > kRecordCipherMaxBlock) return false;
    Stream<false>(steps_, firstKeyByte_, static_cast<const uint8_t*>(data), static_cast<uint8_t*>(data), length);
    return true;
}

void RecordCipherState::assemble()
{
    W[0] = static_cast<uint16_t>(K[0] * 256 + K[1]);
    code();
    inter = res;
    for (int j = 1; j < 5; j++) {
        W[j] = static_cast<uint16_t>((K[2 * j] * 256 + K[2 * j + 1]) ^ W[j - 1]);
        code();
        inter ^= res;
    }
    index = 0;
}

void RecordCipherState::code()
{
    const uint16_t w = W[index];
    uint16_t a = static_cast<uint16_t>(X + index);
    if (a != 0) a = static_cast<uint16_t>(a * 20021u);
    const uint16_t b = static_cast<uint16_t>(a + 346u * w);
    X = static_cast<uint16_t>(S + b);
    S = static_cast<uint16_t>(346u * w);
    W[index] = static_cast<uint16_t>(w * 20021u + 1u);
    res = static_cast<uint16_t>(X ^ W[index]);
    // Stored tables depend on the index going back to 0 after every step.
    index = 0;
}

void RecordCipherState::fin()
{
    memset(K, 0, sizeof K);
    memset(W, 0, sizeof W);
    X = S = 0;
    index = 0;
    inter = res = 0;
    cfc = cfd = 0;
}

void* Encrypt80bit(void* data, int length)
{
    return Run(data, length, true);
}
void* Decrypt80bit(void* data, int length)
{
    return Run(data, length, false);
}

const RecordCipherState& RecordCipherCurrentState()
{
    return g_state;
}

const char* RecordCipherKey()
{
    LoadKey();
    return g_key;
}

void RecordCipherReloadKey()
{
    g_keyLoaded = false;
}
