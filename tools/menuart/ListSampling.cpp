/*
 * Works out which source pixels survive when a picture is shrunk by dropping rows and columns, and
 * whether separate shapes of ink then touch. LettersRunTogether labels the ink at full size,
 * rebuilds the shrunk picture from the row and column picks, labels that again and compares the
 * two. Steps must be above zero, since the skipping loops end only once their sum reaches 65536.
 */
#include "ListSampling.h"

#include <algorithm>
#include <map>
#include <tuple>

// A step of 49152 picks rows 0, 2, 3, 4 and 6 of 7: after row 0 the sum is still below 65536, so
// row 1 is skipped.
std::vector<int> ShrunkRows(int from, int64_t step)
{
    std::vector<int> picks;
    int64_t acc = 0;
    for (int idx = 0; idx < from;) {
        picks.push_back(idx);
        ++idx;
        acc += step;
        while (acc < 65536) {
            ++idx;
            acc += step;
        }
        acc -= 65536;
    }
    return picks;
}

std::vector<int> ShrunkColumns(const std::vector<char>& drawn, int64_t step)
{
    const int n = int(drawn.size());
    std::vector<int> shown(size_t(n) + 1, -1);
    int64_t c = 0, r = 0;
    for (int run = 0; run < n;) {
        int len = 1;
        while (run + len < n && drawn[size_t(run + len)] == drawn[size_t(run)]) ++len;
        if (drawn[size_t(run)]) {
            const int64_t end = c + ((int64_t(len) * step) >> 16);
            int64_t idx = 0, acc = 0;
            for (int64_t col = c; col < end && idx < len; ++col) {
                // Adding before storing costs a span its first pixel: at 32768, four drawn pixels
                // show the second and fourth, where ShrunkRows keeps the first and third.
                acc += step;
                while (acc < 65536) {
                    ++idx;
                    acc += step;
                }
                acc -= 65536;
                if (idx >= len) break;
                shown[size_t(col)] = run + int(idx);
                ++idx;
            }
        }
        // The pen carries its fraction between runs, but a span's width ignores it: at 49152 a
        // single drawn pixel shows no column, yet leaves 49152 in r.
        const int64_t sum = int64_t(len) * step + r;
        c += sum >> 16;
        r = sum & 0xFFFF;
        run += len;
    }
    while (!shown.empty() && shown.back() < 0) shown.pop_back();
    return shown;
}

std::vector<int> PixelRuns(const std::vector<char>& set, int w, int h, bool corners)
{
    std::vector<int> label(set.size(), 0);
    int next = 0;
    for (size_t start = 0; start < set.size(); ++start) {
        if (!set[start] || label[start]) continue;
        label[start] = ++next;
        std::vector<size_t> todo{start};
        while (!todo.empty()) {
            const size_t at = todo.back();
            todo.pop_back();
            const int x = int(at % size_t(w)), y = int(at / size_t(w));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || (!corners && dx && dy)) continue;
                    const size_t n = size_t(ny * w + nx);
                    if (set[n] && !label[n]) {
                        // Labelled when pushed, so no pixel enters the stack twice.
                        label[n] = next;
                        todo.push_back(n);
                    }
                }
        }
    }
    return label;
}

LetterMerge LettersRunTogether(
    const std::vector<char>& ink, const std::vector<char>& drawn, int w, int h, int64_t xs, int64_t ys)
{
    const std::vector<int> letters = PixelRuns(ink, w, h, true);
    const std::vector<int> rows = ShrunkRows(h, ys);
    std::vector<std::vector<int>> cols;
    size_t shownW = 0;
    for (int y : rows) {
        // Spans differ from row to row, so each row needs its own column picks.
        cols.push_back(ShrunkColumns(std::vector<char>(drawn.begin() + y * w, drawn.begin() + (y + 1) * w), xs));
        shownW = std::max(shownW, cols.back().size());
    }
    const int sw = int(shownW), sh = int(rows.size());
    auto source = [&](int x, int y) { return x < int(cols[size_t(y)].size()) ? cols[size_t(y)][size_t(x)] : -1; };
    std::vector<char> shown(size_t(sw * sh), 0);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const int sx = source(x, y);
            shown[size_t(y * sw + x)] = sx >= 0 && ink[size_t(rows[size_t(y)] * w + sx)];
        }
    const std::vector<int> runs = PixelRuns(shown, sw, sh, false);
    std::map<int, int> letterOfRun;
    LetterMerge m;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const int run = runs[size_t(y * sw + x)];
            if (!run) continue;
            const int sx = source(x, y), sy = rows[size_t(y)];
            // The run's first pixel in reading order sets its letter; only later pixels from
            // another label count. An i's dot and stem, if apart in the source, are two labels
            // too.
            auto [it, fresh] = letterOfRun.emplace(run, letters[size_t(sy * w + sx)]);
            if (!fresh && it->second != letters[size_t(sy * w + sx)] && m.pixels++ == 0)
                std::tie(m.x, m.y) = std::tie(sx, sy);
        }
    return m;
}
