/*
 * Builds a complete dBase III table in one string, then writes it to disk in a single call. The
 * header is sized and filled first, because record length and field addresses both follow from the
 * column widths; fixed-width records and an end marker are appended after it.
 */
#include "DbfWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Low byte first, into bytes that must already exist: 97 becomes 0x61 0x00.
void Put16(std::string& s, size_t at, unsigned v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string PhraseTableBytes(const PhraseTable& table)
{
    const size_t columns = table.titles.size();
    const size_t headerLength = 32 + 32 * columns + 1;
    // Starts at 1 for the flag byte; two columns give 1 + 100 + 10 = 111.
    size_t recordLength = 1;
    std::vector<size_t> width(columns);
    for (size_t c = 0; c < columns; c++) {
        width[c] = c + 1 == columns ? 10 : 100;
        recordLength += width[c];
    }
    std::string out(headerLength, '\0');
    out[0] = 0x03; // dBase III without memo
    out[1] = 126;  // last update: 2026-12-14
    out[2] = 12;
    out[3] = 14;
    Put32(out, 4, static_cast<uint32_t>(table.rows.size()));
    Put16(out, 8, static_cast<unsigned>(headerLength));
    Put16(out, 10, static_cast<unsigned>(recordLength));
    size_t address = 1;
    for (size_t c = 0; c < columns; c++) {
        const size_t d = 32 + 32 * c;
        // At most 10 characters are copied, so the zero-filled eleventh byte still ends the name.
        strncpy(&out[d], table.titles[c].c_str(), 10);
        out[d + 11] = 'C';
        Put32(out, d + 12, static_cast<uint32_t>(address));
        out[d + 16] = static_cast<char>(width[c]);
        address += width[c];
    }
    out[headerLength - 1] = 0x0D;
    for (const auto& row : table.rows) {
        std::string record(recordLength, ' ');
        size_t at = 1;
        for (size_t c = 0; c < columns; c++) {
            const std::string cell = c < row.size() ? row[c] : "";
            // Replaces as many blanks as it inserts, so the record keeps its length: short cells
            // stay blank-padded, long ones are cut.
            record.replace(at, cell.size() < width[c] ? cell.size() : width[c], cell.substr(0, width[c]));
            at += width[c];
        }
        out += record;
    }
    out += '\x1A';
    return out;
}

bool WritePhraseTable(const std::string& path, const PhraseTable& table)
{
    const std::string bytes = PhraseTableBytes(table);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and a failed final flush
    // counts as failure.
    return fclose(f) == 0 && ok;
}
