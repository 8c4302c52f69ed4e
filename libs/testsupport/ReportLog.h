// The test side of the program report (ProgramReport.h): a test gives the
// program a report file through KORBA_REPORT, then waits on the lines the
// program writes ("screen billing stands", "touch 320,240 taken by control
// 4229") with a deadline, instead of sleeping or reading one pixel.
//
// Typical use:
//   ReportLog report(dir + "/report.log");
//   env.push_back("KORBA_REPORT=" + report.Path());
//   ... start the program ...
//   auto mark = report.Mark();
//   Press(x, 320, 240);
//   ASSERT_TRUE(report.WaitFor("touch 320,240 taken", 5000, mark));
// A check that something did not happen first waits for a line that proves
// the program was listening (the touch was taken, a later screen stood).
#pragma once
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ReportLog {
public:
    explicit ReportLog(std::string path) : path_(std::move(path)) { }
    const std::string& Path() const { return path_; }
    std::string Env() const { return "KORBA_REPORT=" + path_; }

    // Where the report stands now: lines after the mark are what came later.
    size_t Mark() const { return Lines().size(); }

    // Every line (time stamp cut off), in the order written.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) {
            size_t space = line.find(' ');
            lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
        }
        return lines;
    }

    // The first line at or after `from` that holds `text`; empty when none.
    std::string Find(const std::string& text, size_t from = 0) const
    {
        auto lines = Lines();
        for (size_t i = from; i < lines.size(); i++)
            if (lines[i].find(text) != std::string::npos) return lines[i];
        return {};
    }

    // Where the first line at or after `from` that holds `text` stands (a
    // mark for what came after it); npos when none.
    size_t IndexOf(const std::string& text, size_t from = 0) const
    {
        auto lines = Lines();
        for (size_t i = from; i < lines.size(); i++)
            if (lines[i].find(text) != std::string::npos) return i;
        return std::string::npos;
    }

    size_t Count(const std::string& text, size_t from = 0) const
    {
        auto lines = Lines();
        size_t n = 0;
        for (size_t i = from; i < lines.size(); i++) n += lines[i].find(text) != std::string::npos;
        return n;
    }

    // Waits until a line at or after `from` holds `text`; the line, or empty
    // when the deadline passed first. The report is read again only once it
    // changed: a test waits most of its time, and reading the whole report
    // every few milliseconds took a processor's share that parallel tests
    // on a small host want for the programs they wait on.
    std::string WaitFor(const std::string& text, int ms = 5000, size_t from = 0) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        struct stat seen = {};
        bool read = false;
        for (;;) {
            struct stat now = {};
            const bool there = ::stat(path_.c_str(), &now) == 0;
            const bool changed = !read || !there || now.st_ino != seen.st_ino || now.st_size != seen.st_size
                || now.st_mtim.tv_sec != seen.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec;
            const bool last = std::chrono::steady_clock::now() >= end;
            if (changed || last) {
                std::string line = Find(text, from);
                if (!line.empty() || last) return line;
                seen = now;
                read = there;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    std::string path_;
};

} // namespace testsupport
