// The operator screens' shared plain functions: number, date and time
// texts, the display names of languages, fees and menu categories, the fee
// total of the cash settlement, address and password texts, a lookup in
// system description files and the motherboard's name. They keep no state.
//
// Buffers: KG_FormatDate and KG_FormatTime clear and may fill KG_TEXT_CLEAR
// bytes of out; KG_GetSystemInfo KG_SYSINFO_CLEAR bytes. Callers pass at least
// that much; nothing is written past it. KG_FormatNumber needs 16 bytes,
// KG_DNSToString 16, KG_MakePasswordString one more than the text.
//
// Truth values as the toolkit's: -1 true, 0 false.
#pragma once

constexpr int KG_TEXT_CLEAR = 255;
constexpr int KG_SYSINFO_CLEAR = 1024;
constexpr int KG_NUMBER_TEXT = 16;
constexpr int KG_ADDRESS_TEXT = 16;

extern const char* KG_MONTH_STRING_TBL[13];

int KG_MemCmp(void* a, void* b, int n);
int KG_GetNextActiveGame(int game);
int KG_GetNumberPlayers(int game);
void KG_FormatNumber(int n, char* out);
int KG_GetMonth(long t);
int KG_GetYear(long t);
void KG_FormatDate(long t, char* out, int style);
void KG_FormatTime(long t, char* out, int style);
const char* KG_GetLangDescription(int bit);
const char* KG_GetLangAbreviation(int bit);
const char* KG_GetOperatorFeeName(int index);
const char* KG_GetCategoryName(int index);
float KG_GetFeeTotal();
int KG_DNSToString(int address, char* out);
int KG_StringToDNS(char* text, int* address);
int KG_MakePasswordString(char* text, char* out);
int KG_GetSystemInfo(char* path, char* key, char* out);
const char* KG_DetectMotherBoard();
void myprintf(char* format, ...);
