// dbfdump: prints tournament table files deciphered, for operators and
// tests that must look inside one.
//
//   dbfdump TABLE...
//
// Per table: a "#" line with the header, a "#" line with the field table,
// then one line per record: its number, its flag byte in quotes (' ' live,
// '*' deleted) and every field as NAME="text". Bytes outside printable
// ASCII are written \xNN; trailing NUL padding is left out. The key is the
// installation's (KORBA_ROOT selects the machine). A table whose header
// counts more records than the file holds is dumped as far as it goes.
#include <cstdio>
#include <cstring>

#include "CDBase.h"

namespace {

class DumpTable : public CDBase {
public:
    explicit DumpTable(const char* path) { snprintf(Path, sizeof Path, "%s", path); }
    bool OpenAnyCount() { return OpenTable(false); }
    long long Size() const { return FileSize(); }
    bool Read_Record(unsigned long n) override { return CDBase::Read_Record(n); }
    bool Write_Record() override { return false; } // a dump never writes
    bool Real_To_Raw() override { return true; }
    bool Raw_To_Real() override { return true; }
};

void PrintEscaped(const uint8_t* p, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        uint8_t c = p[i];
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c >= 0x20 && c < 0x7F)
            putchar(c);
        else
            printf("\\x%02X", c);
    }
}

void PrintField(const uint8_t* p, size_t length)
{
    while (length > 0 && p[length - 1] == 0) length--;
    putchar('"');
    PrintEscaped(p, length);
    putchar('"');
}

int Dump(const char* path)
{
    DumpTable table(path);
    if (strlen(path) > kDbfPathMax || !table.OpenAnyCount()) {
        fprintf(stderr,
            "dbfdump: %s: cannot open as a table file (missing, unreadable, or its header does not add up)\n", path);
        return 1;
    }
    const DbfHeader& h = table.Header;
    printf("# %s: version %u, created %02u-%02u-%02u (year byte %u), %u records, header %u bytes, record %u bytes\n",
        path, h.Version, h.Year, h.Month, h.Day, h.Year, h.NumRecords, h.HeaderLength, h.RecordLength);
    printf("# fields:");
    for (const DbfField& f : table.Fields) {
        putchar(' ');
        PrintEscaped(reinterpret_cast<const uint8_t*>(f.Name), strlen(f.Name));
        printf(":%c:%u@%u", f.Type > 0x20 && f.Type < 0x7F ? f.Type : '?', f.Length, f.Offset);
    }
    printf("\n");
    long long whole = (table.Size() - h.HeaderLength) / h.RecordLength;
    if (whole < h.NumRecords)
        printf("# warning: the header counts %u records, the file holds %lld\n", h.NumRecords, whole < 0 ? 0 : whole);
    int status = 0;
    for (unsigned long n = 1; n <= h.NumRecords; n++) {
        if (!table.Read_Record(n)) {
            printf("# record %lu: cannot be read\n", n);
            status = 1;
            break;
        }
        const uint8_t* r = table.Buffer.data();
        printf("%lu '%c'", n, r[0] >= 0x20 && r[0] < 0x7F ? r[0] : '?');
        for (const DbfField& f : table.Fields) {
            putchar(' ');
            PrintEscaped(reinterpret_cast<const uint8_t*>(f.Name), strlen(f.Name));
            putchar('=');
            PrintField(r + f.Offset, f.Length);
        }
        printf("\n");
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: dbfdump TABLE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; i++) status |= Dump(argv[i]);
    return status;
}
