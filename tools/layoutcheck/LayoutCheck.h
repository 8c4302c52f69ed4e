// The checks of the layoutcheck tool, over the toolkit's own parser: every
// problem the parser and CheckLayoutEntries report, files over the size
// limit, and controls a table requires that a layout does not make.
//
// The table of required controls has one layout a line: its file name and
// the control ids it must make, e.g.
//     utility.messagebox.ok.layout 9400 9500
// '#' starts a comment line.
#pragma once
#include <map>
#include <string>
#include <vector>

struct LayoutFinding {
    std::string file;
    int line;
    std::string reason;
};

typedef std::map<std::string, std::vector<int>> RequiredControls;

// False (with the reason) when the table cannot be read or has a bad line.
bool ReadRequiredControls(const std::string& path, RequiredControls& table, std::string& error);
// The findings of one file; required lists the ids the table asks of it.
std::vector<LayoutFinding> CheckLayoutFile(const std::string& path, const std::vector<int>* required);
// Every *.layout file under path (or path itself), sorted.
std::vector<std::string> FindLayoutFiles(const std::string& path);
