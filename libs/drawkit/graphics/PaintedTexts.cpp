// The painted texts of the pictures loaded while the text check is asked
// for. Pictures are deleted on many paths (and some at exit, after static
// objects are gone): the table is never destroyed, and every picture's
// deletion drops its entry, so a later picture at the same address never
// inherits another's texts.
#include "PaintedTexts.h"

#include "ProgramReport.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

struct Entry {
    std::string name;
    std::vector<PaintedText> texts;
};

struct Table {
    std::mutex lock;
    std::unordered_map<const Bitmap*, Entry> entries;
};

// Set once anything is noted: until then a deletion costs one load.
std::atomic<bool> g_used{false};

Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

} // namespace

void NotePaintedTexts(const Bitmap* picture, const std::string& name, std::vector<PaintedText> texts)
{
    if (!picture || texts.empty()) return;
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    t.entries[picture] = Entry{name, std::move(texts)};
    g_used.store(true, std::memory_order_release);
}

bool PaintedTextsOf(const Bitmap* picture, std::vector<PaintedText>& texts, std::string& name)
{
    if (!g_used.load(std::memory_order_acquire)) return false;
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto found = t.entries.find(picture);
    if (found == t.entries.end()) return false;
    texts = found->second.texts;
    name = found->second.name;
    return true;
}

void ForgetPaintedTexts(const Bitmap* picture)
{
    if (!g_used.load(std::memory_order_acquire)) return;
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    t.entries.erase(picture);
}

void ReadPaintedTextsBeside(const Bitmap* picture, std::string path, const std::string& name)
{
    static const bool asked = std::getenv("KORBA_TEXT_OVERLAPS") != nullptr;
    if (!asked || !ProgramReportOn() || picture == nullptr || path.empty()) return;
    // The name as the loaders take it, with or without its extension.
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    std::ifstream file(path + kPaintedTextsSuffix);
    if (!file) return;
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    NotePaintedTexts(picture, name, ParsePaintedTexts(contents));
}
