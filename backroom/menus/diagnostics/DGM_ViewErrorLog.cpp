/*
 * Shows a memory copy of the error log in a window of text lines and moves an offset, mPosition,
 * through it. LoadErrorLogFile fills mText and mSize, the line and page steps move mPosition, and
 * UpdateTextWindow cuts the visible lines with WindowLines and then places the scroll thumb.
 * Whatever moves the position or reloads the copy has to call UpdateTextWindow afterwards, since
 * the steps themselves draw nothing. Clearing truncates the file on disk, then reloads and
 * redraws.
 */
#include "DGM_ViewErrorLog.h"
#include "DiagnosticsControls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "ChecksumList.h"
#include "Clock.h"
#include "DiagnosticsMenu.h"
#include "Dialogs.h"
#include "KGSupport.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "SafeFiles.h"

int DGM_ViewErrorLog::scroll_cnt = 0;
uint32_t DGM_ViewErrorLog::last_time = 0;
int DGM_ViewErrorLog::scroll_dir = 0;

namespace {

using namespace DiagnosticsViewErrorLog;
constexpr const char* LOG_LAYOUT = LAYOUT;
constexpr int THUMB_TOP = 150;
constexpr double THUMB_TRACK = 155.0;
constexpr int SCROLL_BUILD = 400;
constexpr int SCROLL_PAGE_AT = 1000;
constexpr uint32_t SCROLL_STEP_MS = 100;

// The log: anything but a regular file counts as no log, and is never
// waited on.
int OpenLog(int flags)
{
    return OpenRegularFile(MachinePath(machine::kErrorLogFile).c_str(), flags);
}

} // namespace

DGM_ViewErrorLog::DGM_ViewErrorLog(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DGM_ViewErrorLog::Open()
{
    // The scroll buttons repeat while held.
    auto holds = [this](int ctrlId) {
        if (_LayoutItem* item = GetItem(LAYER_SCREEN, ctrlId))
            if (ActiveArea* area = dynamic_cast<ActiveArea*>(item->control)) area->EnableHold(TK_TRUE);
    };
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                UpdateTextWindow();
                UpdateLastCleared();
            }),
        OnCommand(LAYER_SCREEN, CMD_CREATE, SCROLL_UP, holds),
        OnCommand(LAYER_SCREEN, CMD_CREATE, SCROLL_DOWN, holds),
        OnClick(LAYER_SCREEN, CLEAR_BUTTON, [this] { ClearErrorLogFile(); }),
        OnClick(LAYER_SCREEN, SCROLL_UP, [this] { Scroll(-1); }),
        OnClick(LAYER_SCREEN, SCROLL_DOWN, [this] { Scroll(1); }),
    });
    MenuSystem::Open();
    // The CMD_CREATE handler draws from the copy and its position, so both are set before the
    // layout is loaded. A missing log has already set the exit, and the layout is then skipped.
    LoadErrorLogFile();
    GotoLastLine();
    if (mExit) return;
    if (!LoadMenuLayout(*this, LAYER_SCREEN, DIAGNOSTICS_DIR, LOG_LAYOUT)) {
        SetExit(TK_TRUE, MENU_MAIN);
    }
}

DGM_ViewErrorLog::~DGM_ViewErrorLog()
{
    RemoveLayout(LAYER_SCREEN);
    FreeErrorLogFile();
}

void DGM_ViewErrorLog::LoadErrorLogFile()
{
    // Releases the earlier copy first, because ClearErrorLogFile calls this again on an open
    // viewer.
    FreeErrorLogFile();
    const int fd = OpenLog(O_RDONLY);
    if (fd < 0) {
        MessageBox(const_cast<char*>("No Error Log File Found!!\n"), DIALOG_KIND_OK, 0);
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    struct stat st;
    const long length = fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
    if (length > 0) {
        long size = length;
        mText = length <= LOG_MAX ? new (std::nothrow) char[length] : nullptr;
        // Reached for a log above LOG_MAX and also when the allocation failed, so the fallback
        // buffer can be larger than the file.
        if (!mText) {
            size = MEMORY_FALLBACK;
            mText = new (std::nothrow) char[size];
        }
        if (mText) {
            mSize = static_cast<int>(size);
            // Bytes the file does not fill stay zero, and WindowLines takes a NUL as the end of
            // the text.
            std::memset(mText, 0, mSize);
            long got = 0;
            // read may deliver less than asked, so it repeats until the buffer is full, the file
            // ends or an error occurs.
            while (got < mSize) {
                const ssize_t n = read(fd, mText + got, mSize - got);
                if (n <= 0) break;
                got += n;
            }
            mText[mSize - 1] = 0;
        }
    }
    mPosition = 0;
    close(fd);
}

// Leaves the empty state that the other methods test for: null text, size 0, position 0. Calling
// it with nothing loaded is harmless, as delete[] ignores null.
void DGM_ViewErrorLog::FreeErrorLogFile()
{
    mSize = 0;
    mPosition = 0;
    delete[] mText;
    mText = nullptr;
}

void DGM_ViewErrorLog::NextLineErrorLogFile()
{
    if (!mText) return;
    int p = mPosition;
    while (p < mSize - 1 && mText[p] != '\n') ++p;
    // Stops at mSize - 1, the closing NUL, so repeated steps at the end stay there and never leave
    // the copy.
    mPosition = p < mSize - 1 ? p + 1 : mSize - 1;
}

void DGM_ViewErrorLog::PrevLineErrorLogFile()
{
    if (!mText) return;
    bool steppedOver = false;
    // Looks for the second line feed backwards; the line starts just after it. In "one\ntwo\nsix"
    // from 8, the feed at 7 is stepped over, the one at 3 is found and the position becomes 4.
    // With no second feed the position falls back to 0.
    for (int p = mPosition - 1; p > 0; --p) {
        if (mText[p] != '\n') continue;
        if (!steppedOver) {
            // The line feed ending the previous line, with the character
            // before it, so that an empty line just above is passed over.
            steppedOver = true;
            --p;
            continue;
        }
        mPosition = p + 1;
        return;
    }
    mPosition = 0;
}

void DGM_ViewErrorLog::NextPageErrorLogFile()
{
    for (int i = 0; i < LINES; ++i) NextLineErrorLogFile();
}

void DGM_ViewErrorLog::PrevPageErrorLogFile()
{
    for (int i = 0; i < LINES; ++i) PrevLineErrorLogFile();
}

void DGM_ViewErrorLog::GotoLastLine()
{
    if (!mText) return;
    mPosition = mSize - 1;
    // The start is the closing NUL, not a line start, so the first step already lands on the last
    // line but one. Five steps thus put the sixth line from the end at the top, if no lines are
    // empty.
    for (int i = 0; i < 5; ++i) PrevLineErrorLogFile();
}

void DGM_ViewErrorLog::WindowLines(const char* text, int size, int position, char lines[LINES][LINE_MAX + 1],
    const std::function<int(const char*, int)>& fitting)
{
    int r = position;
    for (int i = 0; i < LINES; ++i) {
        char* line = lines[i];
        std::memset(line, 0, LINE_MAX + 1);
        for (;;) {
            while (r < size && text[r] == ' ') ++r;
            // At the end of the text the line stays zeroed, and the remaining items come out empty
            // the same way.
            if (r >= size - 1 || text[r] == 0) break;
            int end = r;
            while (end < size - 1 && text[end] != '\n' && text[end] != 0) ++end;
            if (end == r) {
                ++r;
                continue;
            }
            // A longer line goes on in the next item.
            const int whole = end - r;
            // Without fitting, an unbroken line of 250 characters fills three items with 99, 99
            // and 52.
            int length = std::min(whole, LINE_MAX);
            if (fitting && length > 0) {
                // The item measures the head (and sees whether a blank
                // follows it).
                const int fit = fitting(std::string(text + r, std::min(whole, LINE_MAX + 1)).c_str(), length);
                // At least one character is taken even if fitting returns 0; otherwise r would
                // stand still and the following items would repeat the same spot.
                length = std::max(1, std::min(fit, length));
            }
            std::memcpy(line, text + r, length);
            r += length;
            // The line feed is consumed just when the rest of the line fitted; after a cut, r
            // stays inside the line for the next item.
            if (length == whole && r < size && text[r] == '\n') ++r;
            break;
        }
    }
}

void DGM_ViewErrorLog::UpdateTextWindow()
{
    // Without a text (an emptied log) the window shows empty lines.
    char lines[LINES][LINE_MAX + 1] = {};
    // 99 characters of a log line run wider than a line item: each piece
    // is as much of the line as the item shows whole, broken at a blank.
    TTFText* first = nullptr;
    if (_LayoutItem* item = GetItem(LAYER_SCREEN, FIRST_LINE)) first = dynamic_cast<TTFText*>(item->control);
    if (mText)
        WindowLines(mText, mSize, mPosition, lines,
            first ? std::function<int(const char*, int)>(
                [first](const char* line, int most) { return first->FittingLength(line, most); })
                  : nullptr);
    for (int i = 0; i < LINES; ++i)
        if (_LayoutItem* item = GetItem(LAYER_SCREEN, FIRST_LINE + i))
            if (TTFText* text = dynamic_cast<TTFText*>(item->control)) {
                text->SetMarkup(TK_FALSE);
                text->SetText(lines[i], 2, TEXT_WHITE);
            }
    UpdateScrollbar();
}

void DGM_ViewErrorLog::UpdateScrollbar()
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, THUMB);
    if (!item) return;
    int x = 0, y = 0, z = 0;
    item->control->GetLoc(&x, &y, &z);
    // Scales the offset to the track: position 500 of 1000 gives 77 + 150 = 227. An empty log goes
    // to the top, which also avoids dividing by zero.
    y = mSize == 0 ? THUMB_TOP : static_cast<int>(mPosition / static_cast<double>(mSize) * THUMB_TRACK) + THUMB_TOP;
    item->control->SetLoc(x, y, z);
}

void DGM_ViewErrorLog::UpdateLastCleared()
{
    char text[KG_TEXT_CLEAR + 32] = {};
    if (NVRAMData.ErrorLogLastCleared >= 1) {
        char date[KG_TEXT_CLEAR] = {};
        KG_FormatDate(static_cast<long>(NVRAMData.ErrorLogLastCleared), date, 2);
        std::snprintf(text, sizeof text, "Last Cleared On:  %s", date);
    } else {
        std::snprintf(text, sizeof text, "Last Cleared On:  --/--/----");
    }
    SetItemText(LAYER_SCREEN, LAST_CLEARED, text, 4);
}

void DGM_ViewErrorLog::ClearErrorLogFile()
{
    // Emptied in place, never through a link planted at the log's name.
    const int fd = OpenNoFollow(MachinePath(machine::kErrorLogFile), O_WRONLY, 0644);
    // The clearing time is stored just when the truncation succeeded, so a failure keeps the
    // earlier date.
    if (fd >= 0 && ftruncate(fd, 0) == 0) {
        close(fd);
        NVRAMData.ErrorLogLastCleared = static_cast<nvtime32_t>(std::time(nullptr));
        UpdateLastCleared();
    } else if (fd >= 0) {
        close(fd);
    }
    // Runs after a failure too, so the window shows what the file holds now, from its start. An
    // emptied file leaves no text, and the lines go blank.
    LoadErrorLogFile();
    UpdateTextWindow();
}

void DGM_ViewErrorLog::Scroll(int dir)
{
    const uint32_t now = ToolkitClock();
    const uint32_t elapsed = now - last_time;
    // scroll_cnt drains by the milliseconds since the last step and gains 400 per call in the same
    // direction. With calls 110 ms apart after a change of direction it runs 0, 400, 690, 980,
    // 1000, so the fifth call moves by a page.
    scroll_cnt = elapsed >= static_cast<uint32_t>(scroll_cnt) ? 0 : scroll_cnt - static_cast<int>(elapsed);
    if (scroll_dir == dir) {
        scroll_cnt = std::min(scroll_cnt + SCROLL_BUILD, SCROLL_PAGE_AT);
    } else {
        scroll_dir = dir;
        scroll_cnt = 0;
    }
    // Calls within 100 ms of the last step still change the count but do not move the text, which
    // limits the scrolling speed.
    if (now - last_time <= SCROLL_STEP_MS) return;
    const bool page = scroll_cnt >= SCROLL_PAGE_AT;
    if (dir < 0)
        page ? PrevPageErrorLogFile() : PrevLineErrorLogFile();
    else
        page ? NextPageErrorLogFile() : NextLineErrorLogFile();
    UpdateTextWindow();
    last_time = now;
}
