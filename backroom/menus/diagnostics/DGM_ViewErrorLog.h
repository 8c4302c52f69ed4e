// The error log viewer: a private copy of the machine's error log shown 17
// lines at a time, scrolled by two held areas that speed up from lines to
// pages, and a button that empties the log.
//
// The copy holds the log's bytes with the last one replaced by a NUL (the
// log ends in a line feed, which is not shown); an empty log is no text at
// all. Positions are offsets into the copy.
#pragma once

#include <functional>
#include <cstdint>

#include "MenuSystem.h"

class DGM_ViewErrorLog : public MenuSystem {
public:
    DGM_ViewErrorLog(KorbaGlobals* globals, MenuSystem* parent);
    ~DGM_ViewErrorLog() override;

    static constexpr int LINES = 17;
    static constexpr int LINE_MAX = 99;
    // A log larger than this is read only as far as MEMORY_FALLBACK bytes.
    static constexpr long LOG_MAX = 4L << 20;
    static constexpr long MEMORY_FALLBACK = 65536;

    // The lines a window from position shows: blanks before a line skipped,
    // empty lines left out, a longer line cut into pieces of LINE_MAX.
    // With fitting, a piece ends where fitting(piece, LINE_MAX) says the
    // line item can show it whole (at a blank where there is one).
    static void WindowLines(const char* text, int size, int position, char lines[LINES][LINE_MAX + 1],
        const std::function<int(const char*, int)>& fitting = nullptr);

    int GetPosition() const { return mPosition; }
    int GetSize() const { return mSize; }
    const char* GetText() const { return mText; }

    // Scrolling acceleration, shared by both areas for the plug-in's run.
    static int scroll_cnt;
    static uint32_t last_time;
    static int scroll_dir;

protected:
    void Open() override;

private:
    void LoadErrorLogFile();
    void FreeErrorLogFile();
    void NextLineErrorLogFile();
    void PrevLineErrorLogFile();
    void NextPageErrorLogFile();
    void PrevPageErrorLogFile();
    void GotoLastLine();
    void UpdateTextWindow();
    void UpdateScrollbar();
    void UpdateLastCleared();
    void ClearErrorLogFile();
    void Scroll(int dir);

    char* mText = nullptr;
    int mSize = 0;
    int mPosition = 0;
};
