#include "LayoutCheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "LayoutParser.h"

bool ReadRequiredControls(const std::string& path, RequiredControls& table, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string file;
        if (!(words >> file) || file[0] == '#') continue;
        std::string id;
        while (words >> id) {
            const int value = LayoutNumber(id.c_str());
            // Turning the number back into text catches what a lenient conversion lets through:
            // 012 read as 12 comes back as "12" and is refused.
            if (value <= 0 || std::to_string(value) != id) {
                error = path + ":" + std::to_string(number) + ": '" + id + "' is not a control id";
                return false;
            }
            table[file].push_back(value);
        }
    }
    return true;
}

std::vector<LayoutFinding> CheckLayoutFile(const std::string& path, const std::vector<int>* required)
{
    std::vector<LayoutFinding> findings;
    std::string data, error;
    if (ReadLayoutFile(path, data, error) != LayoutRead::Ok) {
        findings.push_back({path, 0, error});
        return findings;
    }
    std::vector<LayoutEntry> entries;
    std::vector<LayoutProblem> problems;
    std::vector<int> made;
    // When the parse fails, made stays empty, so each required control is then reported missing
    // too.
    if (ParseLayoutData(data.data(), data.size(), entries, problems)) CheckLayoutEntries(entries, problems, &made);
    std::stable_sort(problems.begin(), problems.end(),
        [](const LayoutProblem& a, const LayoutProblem& b) { return a.line < b.line; });
    for (const LayoutProblem& p : problems) findings.push_back({path, p.line, p.reason});
    if (required)
        for (int id : *required)
            if (std::find(made.begin(), made.end(), id) == made.end())
                findings.push_back({path, 0, "required control " + std::to_string(id) + " is missing"});
    return findings;
}

namespace {

void Walk(const std::string& folder, std::vector<std::string>& out)
{
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        // The name must be longer than the ending, so a file called just .layout is passed over.
        if (S_ISDIR(st.st_mode))
            Walk(path, out);
        else if (name.size() > 7 && name.compare(name.size() - 7, 7, ".layout") == 0)
            out.push_back(path);
    }
    closedir(d);
}

} // namespace

std::vector<std::string> FindLayoutFiles(const std::string& path)
{
    std::vector<std::string> files;
    struct stat st;
    // A path that is a file is taken whatever its ending; one that does not exist goes to Walk,
    // which adds nothing.
    if (stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        files.push_back(path);
    else
        Walk(path, files);
    // readdir gives names in no set order; sorting makes the output repeatable.
    std::sort(files.begin(), files.end());
    return files;
}
