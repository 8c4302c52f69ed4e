// A general dBase III reader for the modules, with an optional scrambled mode.
#include <cstdlib>
#include <cstring>

#include "langtran.h"

namespace {

// The scrambling key of our own tables: byte p of a scrambled file is XORed
// with entry p mod 20 and with the mask. Tables scrambled by our tools use
// the same values.
const uint8_t kScrambleTable[20] = {0x3B, 0x91, 0x5E, 0x07, 0xC4, 0x28, 0x6D, 0xF2, 0x13, 0xA9, 0x4F, 0x80, 0x36, 0xDB,
    0x62, 0x1C, 0xB5, 0x79, 0xE8, 0x0A};
const uint8_t kScrambleMask = 0x5C;

enum { MAX_FIELDS = 64, MAX_HEADER_REST = 2048 };

} // namespace

DBFClass::DBFClass()
    : Scrambled(0), RecordCount(0), HeaderLength(0), RecordLength(0), FieldCount(0), Record(nullptr), File(nullptr)
{
    memset(FieldLength, 0, sizeof FieldLength);
    memset(FileName, 0, sizeof FileName);
}

DBFClass::~DBFClass()
{
    CloseDBF();
}

void DBFClass::CloseDBF()
{
    // Both pointers are set to null after release, so a second call does nothing; the destructor
    // may run after an explicit close. The header values, FileName and the scrambled mode stay as
    // they were.
    if (File) fclose(File);
    File = nullptr;
    free(Record);
    Record = nullptr;
}

bool DBFClass::OpenDBF(const char* name)
{
    // The name is copied before the open is tried, so GetFileName also tells the name of a file
    // that failed to open. strncpy writes no terminator when the name fills the array, hence the
    // next line.
    strncpy(FileName, name, sizeof FileName - 1);
    FileName[sizeof FileName - 1] = 0;
    CloseDBF();
    File = fopen(FileName, "rb");
    if (!File) {
        printf("OpenDBF: Unable to open DBF file: %s\n", FileName);
        return false;
    }
    GetHeader();
    return true;
}

// To be called before OpenDBF: the header is unscrambled while OpenDBF reads it. The mode lasts
// over closing and reopening.
void DBFClass::SetEncryption(unsigned char on)
{
    Scrambled = on;
}

void DBFClass::Decrypt(char* buffer, long fileOffset, int length)
{
    // The table entry follows from the position in the file and not in the buffer, so any piece
    // can be unscrambled alone if its own file offset is given. For offset 32, byte 0 uses entry
    // 32 % 20 = 12.
    for (int i = 0; i < length; i++) {
        const long p = fileOffset + i;
        buffer[i] = static_cast<char>(buffer[i] ^ kScrambleTable[p % 20] ^ kScrambleMask);
    }
}

void DBFClass::GetHeader()
{
    if (!File) return;
    unsigned char header[32] = {};
    fseek(File, 0, SEEK_SET);
    const size_t got = fread(header, 1, sizeof header, File);
    if (Scrambled) Decrypt(reinterpret_cast<char*>(header), 0, static_cast<int>(got));
    // Numbers are stored low byte first: bytes 0x10 0x02 give 16 + 512 = 528.
    RecordCount = static_cast<uint16_t>(header[4] | (header[5] << 8));
    HeaderLength = static_cast<uint16_t>(header[8] | (header[9] << 8));
    RecordLength = static_cast<uint16_t>(header[10] | (header[11] << 8));
    // A header is 32 fixed bytes, 32 bytes per field and one end byte, so a length of 129 gives
    // (129 - 33) / 32 = 3 fields.
    const int fields = HeaderLength > 33 ? (HeaderLength - 33) / 32 : 0;
    FieldCount = static_cast<uint8_t>(fields < MAX_FIELDS ? fields : MAX_FIELDS);

    int rest = HeaderLength > 32 ? HeaderLength - 32 : 0;
    if (rest > MAX_HEADER_REST) rest = MAX_HEADER_REST;
    unsigned char* descriptors = static_cast<unsigned char*>(calloc(static_cast<size_t>(rest) + 1, 1));
    if (descriptors) {
        const size_t n = fread(descriptors, 1, static_cast<size_t>(rest), File);
        if (Scrambled) Decrypt(reinterpret_cast<char*>(descriptors), 32, static_cast<int>(n));
        memset(FieldLength, 0, sizeof FieldLength);
        // Byte 16 of a descriptor is the field's length. The second condition stops at what was
        // really read; fields beyond it keep length 0.
        for (int f = 0; f < FieldCount && 32 * f + 16 < static_cast<int>(n); f++)
            FieldLength[f] = descriptors[32 * f + 16];
        free(descriptors);
    }
    free(Record);
    Record = static_cast<uint8_t*>(calloc(static_cast<size_t>(RecordLength) + 1, 1));
}

void DBFClass::GetRecord(int n)
{
    if (!File || !Record || n < 0) return;
    // The buffer is cleared first, so a record that cannot be read, or only in part, yields empty
    // fields and not those of the record before.
    memset(Record, 0, static_cast<size_t>(RecordLength) + 1);
    const long offset = static_cast<long>(HeaderLength) + static_cast<long>(n) * RecordLength;
    if (fseek(File, offset, SEEK_SET) != 0) return;
    const size_t got = fread(Record, 1, RecordLength, File);
    if (Scrambled) Decrypt(reinterpret_cast<char*>(Record), offset, static_cast<int>(got));
}

void DBFClass::GetField(unsigned char n, char* out)
{
    if (!File || !Record) {
        // With no record to read, the caller's text is itself the measure, so it must be
        // terminated on entry: "ABCD" comes back as "XXX".
        const size_t len = strlen(out);
        if (len > 0) {
            memset(out, 'X', len - 1);
            out[len - 1] = 0;
        }
        return;
    }
    if (n == FieldCount) {
        strcpy(out, "  ");
        return;
    }
    if (n > FieldCount) {
        out[0] = 0;
        return;
    }
    // Byte 0 of a record is the dBase deletion mark, so fields begin at 1. With lengths 5 and 8,
    // field 1 starts at 6.
    size_t start = 1;
    for (int f = 0; f < n; f++) start += FieldLength[f];
    size_t len = FieldLength[n];
    // A descriptor may claim more than the record holds.
    if (start >= RecordLength)
        len = 0;
    else if (start + len > RecordLength)
        len = RecordLength - start;
    // Padding blanks are copied too. The caller's buffer needs the field length plus one byte.
    memcpy(out, Record + start, len);
    out[len] = 0;
}

uint16_t DBFClass::GetNumRecords()
{
    return RecordCount;
}
char* DBFClass::GetFileName()
{
    return FileName;
}
