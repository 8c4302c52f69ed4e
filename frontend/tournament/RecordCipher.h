// The record cipher of the tournament table files: an 80-bit stream cipher
// in which every generator step works on the first key word only, so only
// the first two key bytes (and the plaintext already seen) feed the
// keystream. Peers encipher their tables exactly this way, so the inner step
// must never be "corrected" to the textbook form.
//
// Each call starts afresh from the installation's key, so every record can
// be read and written on its own. The state is one object per process:
// calls must not overlap (the tables are used from the main thread only).
// The key comes from the [tournament] section of the installation's factory
// configuration; a missing setting means the long-standing default.
#pragma once
#include <cstdint>

// Largest block one call takes; the output is built in a fixed work area.
constexpr int kRecordCipherMaxBlock = 2048;
constexpr int kRecordCipherKeyLength = 10;

struct RecordCipherState {
    uint8_t K[kRecordCipherKeyLength + 1]; // working key and the key text's NUL
    uint16_t W[5];
    uint16_t X;
    uint16_t S;
    uint8_t index;
    uint16_t inter;
    uint16_t res;
    uint8_t cfc;
    uint8_t cfd;
    uint8_t work[kRecordCipherMaxBlock];

    void assemble();
    void code();
    void fin();
};

// Encipher / decipher length bytes at data in place. The result is the work
// area on success; null (data untouched) when length is negative or above
// kRecordCipherMaxBlock. The work area is scratch: do not keep the pointer.
void* Encrypt80bit(void* data, int length);
void* Decrypt80bit(void* data, int length);

// A decipherer of its own for a thread that reads a table while the main
// thread goes on using the tables: it is made on the main thread from the
// key in use then (with the tables the shared cipher works from) and then
// shares nothing with the shared cipher or anyone else, so its owner may
// use it from any one thread. It deciphers exactly as Decrypt80bit does.
class RecordDecipher {
public:
    RecordDecipher();
    // Deciphers length bytes in place; false (data untouched) when length is
    // negative or above kRecordCipherMaxBlock.
    bool Decipher(void* data, int length) const;

    struct ByteSteps {
        uint16_t xPart[5];
        uint16_t wXor;
        uint16_t nextSPart[5];
    };

private:
    uint8_t firstKeyByte_;
    ByteSteps steps_[256];
};

// The shared state, for checks that nothing of the key outlives a call.
const RecordCipherState& RecordCipherCurrentState();

// The 10 key characters in use (not NUL-terminated beyond the 10).
const char* RecordCipherKey();
// Forget the cached key, so the next call reads the setting again (the
// key is cached per machine root; tests change the setting in place).
void RecordCipherReloadKey();
