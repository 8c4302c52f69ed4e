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

void* Run(void* data, int length, bool encipher)
{
    RecordCipherState& s = g_state;
    s.S = 0;
    s.X = 0;
    s.index = 0;
    if (length < 0 || length > kRecordCipherMaxBlock) return nullptr;
    LoadKey();
    // The generator of assemble() and code(), with its state held in locals:
    // every step reads and updates the first key word only and the index is
    // always 0, so the other key words never reach the output and the state
    // that matters is that word, X and S. Stepped through the shared state
    // object, every byte went through five calls and their stores, and the
    // tables' bulk reads spent most of their time there.
    uint8_t k0 = static_cast<uint8_t>(g_key[0]);
    uint8_t k1 = static_cast<uint8_t>(g_key[1]);
    uint16_t x = 0;
    uint16_t sum = 0;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (int i = 0; i < length; i++) {
        uint16_t w = static_cast<uint16_t>(k0 << 8 | k1);
        uint16_t inter = 0;
        for (int step = 0; step < 5; step++) {
            // code()'s "a" is X scaled, and stays 0 when X is 0 either way.
            const uint16_t b = static_cast<uint16_t>(x * 20021u + 346u * w);
            x = static_cast<uint16_t>(sum + b);
            sum = static_cast<uint16_t>(346u * w);
            w = static_cast<uint16_t>(w * 20021u + 1u);
            inter ^= static_cast<uint16_t>(x ^ w);
        }
        const uint8_t pad = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xFF));
        const uint8_t plain = encipher ? bytes[i] : static_cast<uint8_t>(bytes[i] ^ pad);
        s.work[i] = encipher ? static_cast<uint8_t>(plain ^ pad) : plain;
        // The key follows the plaintext in both directions.
        k0 ^= plain;
        k1 ^= plain;
    }
    s.fin();
    if (length > 0) memcpy(data, s.work, static_cast<size_t>(length));
    return s.work;
}

} // namespace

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
