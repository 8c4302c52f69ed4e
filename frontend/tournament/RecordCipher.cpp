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
    memcpy(s.K, g_key, kRecordCipherKeyLength);
    s.K[kRecordCipherKeyLength] = 0;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (int i = 0; i < length; i++) {
        s.assemble();
        s.cfc = static_cast<uint8_t>(s.inter >> 8);
        s.cfd = static_cast<uint8_t>(s.inter & 0xFF);
        uint8_t plain;
        if (encipher) {
            plain = bytes[i];
            s.work[i] = plain ^ s.cfd ^ s.cfc;
        } else {
            plain = bytes[i] ^ s.cfd ^ s.cfc;
            s.work[i] = plain;
        }
        // The key follows the plaintext in both directions.
        for (int j = 0; j < kRecordCipherKeyLength; j++) s.K[j] ^= plain;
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
