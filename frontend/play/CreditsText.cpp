/*
 * Cuts each fgets line at its first CR or LF, bolds it and converts it, keeping the bold text as
 * it is when no conversion comes back.
 */
#include "CreditsText.h"

#include <cstring>
#include <vector>

#include "TextSystem.h"
#include "kglob.h"

bool ReadCreditsLine(FILE* file, std::string* markup)
{
    std::vector<char> line(CREDITS_LINE_BYTES);
    if (!std::fgets(line.data(), CREDITS_LINE_BYTES, file)) return false;
    line[std::strcspn(line.data(), "\r\n")] = 0;
    const std::string text = std::string("<b>") + line.data() + "</b>";
    const char* converted = textSystem ? textSystem->ConvertToMarkup(text.c_str()) : nullptr;
    *markup = converted ? converted : text;
    return true;
}
