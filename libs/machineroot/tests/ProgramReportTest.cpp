/*
 * Checks that program reports are written only while KORBA_REPORT names a file, and that lines
 * from several threads come out whole. ProgramReportReopen follows every change of the variable so
 * that the new value takes effect before the next report.
 */
#include "ProgramReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ProgramReport, OffWithoutTheSwitchAndWholeLinesFromManyThreads)
{
    unsetenv("KORBA_REPORT");
    ProgramReportReopen();
    EXPECT_FALSE(ProgramReportOn());
    ProgramReport("screen %s stands", "nowhere");

    // The process id keeps test runs at the same time from sharing a file.
    std::string path = "/tmp/programreport-" + std::to_string(getpid());
    unlink(path.c_str());
    setenv("KORBA_REPORT", path.c_str(), 1);
    ProgramReportReopen();
    ASSERT_TRUE(ProgramReportOn());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; t++)
        writers.emplace_back([t] {
            for (int i = 0; i < 200; i++) ProgramReport("touch %d,%d taken by control %d", t, i, 4229);
        });
    for (auto& w : writers) w.join();
    std::string longText(3000, 'x');
    ProgramReport("text cut \"%s\"", longText.c_str());
    unsetenv("KORBA_REPORT");
    ProgramReportReopen();

    // Four threads with 200 lines each, plus the long line, make 801. The long one is written
    // after the joins, so it is last and the loop stops before it.
    auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 801u);
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        long long ms = 0;
        int t = -1, n = -1, id = -1;
        ASSERT_EQ(sscanf(lines[i].c_str(), "%lld touch %d,%d taken by control %d", &ms, &t, &n, &id), 4) << lines[i];
        EXPECT_EQ(id, 4229);
    }
    // An overlong line is cut, not split over two.
    EXPECT_NE(lines.back().find("text cut \"xxx"), std::string::npos);
    EXPECT_LT(lines.back().size(), 1024u);
    unlink(path.c_str());
}

} // namespace
