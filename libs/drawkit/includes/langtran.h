// Phrase translation. Every text the player sees is written in English in the
// code and translated when it is shown: a UniversalTranslator holds one
// phrase table (a dBase III file whose column 0 is the English phrase and
// whose further columns, titled with a language's column title, hold the
// same phrase in that language).
//
// Promises: lookups never fail hard. A missing or damaged table, a missing
// phrase or a blank cell all fall back (language, its substitute, English)
// and in the end give the English text. A table is reloaded by the next Trans
// after the settings image's current language changed.
// Owns: every cell of its table (heap copies), released by ReleaseTransSys
// and by the destructor. Pointers returned by Translate stay valid only until
// the next call that may reload the table (Trans, TranslateConcatenate,
// SetupTransSys, ReleaseTransSys).
// Callers must give Trans an output of at least 101 bytes and at least the
// English text's length + 1.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int LANGUAGE_COUNT = 25;
constexpr uint32_t LANG_ENGLISH = 1;
constexpr uint32_t LANG_GREEK = 0x40;
constexpr uint16_t PHRASE_NOT_FOUND = 0xFFFF;

// Phrase table files: every field but the last is this wide, the last one 10.
constexpr int PHRASE_FIELD_WIDTH = 100;
constexpr int PHRASE_LAST_FIELD_WIDTH = 10;

#pragma pack(push, 1)
// A dBase III field descriptor (32 bytes).
struct DBF_TITLE {
    char Name[11];
    char Type;
    uint32_t Address;
    uint8_t Length;
    uint8_t Decimals;
    uint8_t Reserved[14];
};
// The fixed part of a dBase III header (32 bytes).
struct DBF_HEADER {
    uint8_t Version;
    uint8_t Date[3];
    uint32_t RecordCount;
    uint16_t HeaderLength;
    uint16_t RecordLength;
    uint8_t Reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(DBF_TITLE) == 32, "dBase field descriptor is 32 bytes");
static_assert(sizeof(DBF_HEADER) == 32, "dBase header is 32 bytes");

class UniversalTranslator {
public:
    UniversalTranslator();
    ~UniversalTranslator();
    UniversalTranslator(const UniversalTranslator&) = delete;
    UniversalTranslator& operator=(const UniversalTranslator&) = delete;

    void SetLanguage(unsigned long lang);
    // Loads table `name` from the folder of GetLocation(kind) for `lang`.
    void SetupTransSys(const char* name, unsigned char kind, unsigned long lang);
    void ReleaseTransSys();
    bool Trans(char* out, const char* english);
    void TranslateConcatenate(char* dest, int destLength, char** msgs);

    const char* Translate(const char* english, unsigned long lang);
    uint16_t FindEPhrase(const char* english);
    bool BuildTTable(unsigned short rows);
    void ValueTTable(unsigned short cell, char* text);
    char* NewStr(const char* text);
    unsigned long MakeMask(unsigned long languages);
    void LoadInfoFromDBF(FILE* file, unsigned long languages);
    void BuildInxTable(const DBF_TITLE* titles);

    // The fields below are public for the modules that inspect a table.
    uint32_t Language;
    char** Table;
    uint16_t Rows;
    char Name[255];
    uint8_t Kind;
    uint32_t Columns;
    uint8_t ColumnOf[32];

private:
    const char* Cell(uint16_t row, unsigned long lang) const;
};

// Language bits, titles and folders.
const char* GetDBFFieldTitle(unsigned long lang);
const char* GetLanguageFolder(unsigned long lang);
unsigned long InxToLang(unsigned long index);
unsigned long LangToInx(unsigned long lang);

// Path routines. Paths are at most 255 characters; callers give 256 bytes.
void Menu_AppendLangExt(unsigned char index, char* path);
bool AppendLangExt(char* path, unsigned long lang);
bool LangDirExist(const char* path);
void GetLocation(unsigned char kind, char* path, unsigned long lang);
void GetHelpFileName(char* path, unsigned char game, unsigned long lang);

// A general dBase III reader for the modules, with an optional scrambled mode.
// Owns its record buffer and open file; the destructor closes both.
class DBFClass {
public:
    DBFClass();
    virtual ~DBFClass();

    bool OpenDBF(const char* name);
    void CloseDBF();
    void GetHeader();
    void GetRecord(int n);
    void GetField(unsigned char n, char* out);
    uint16_t GetNumRecords();
    char* GetFileName();
    void SetEncryption(unsigned char on);
    void Decrypt(char* buffer, long fileOffset, int length);

    uint16_t Scrambled;
    uint16_t RecordCount;
    uint16_t HeaderLength;
    uint16_t RecordLength;
    uint8_t FieldCount;
    uint8_t FieldLength[64];
    uint8_t* Record;
    char FileName[256];
    FILE* File;
};
