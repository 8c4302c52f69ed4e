// The tournament message service: the texts of the dial-up library's codes
// as the tournament screens show them.
//
// This build's service takes the dial-up library's own message table as its
// English texts; an installation may give its own texts in
// MachinePath("/usr/local/share/orvel/translations/ntmessages.txt"), one
// "CODE TEXT" a line, read by NT_Translate_Init.
#pragma once

// Loads the texts (again, after the machine root or the file changed).
void NT_Translate_Init();
// The text of code n; "" for a code outside the table. Never null.
const char* NT_Get_Translation(int n);
