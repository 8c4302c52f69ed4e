/*
 * Checks the listed files between movie frames, at most one record a turn, and shows the failures
 * and the progress on the screen. Open loads the layout and opens the list; Run counts the
 * records, then calls CheckNextFile before each frame until the menu exits. FileExists and
 * Run_md5sum do the checking and set mFinished when the operator declines to continue, after which
 * CheckNextFile returns at once while the screen keeps playing.
 */
#include "DGM_CheckSumTest.h"
#include "DiagnosticsControls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "DiagnosticsMenu.h"
#include "Dialogs.h"
#include "MachineRoot.h"
#include "OperatorLinks.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

Bitmap* DGM_CheckSumTest::ProgressBar = nullptr;

// Drops the pointer without freeing the bitmap; the next Open then finds null and loads the chain
// again.
void ResetChecksumRun()
{
    DGM_CheckSumTest::ProgressBar = nullptr;
}

namespace {

using namespace DiagnosticsCheckSumTest;
constexpr const char* CHECKSUM_LAYOUT = LAYOUT;
constexpr char CHECKSUM_LIST[] = "/root/checksum";
constexpr int STOP_GROUP = 3403;
constexpr int SHOWN_PATH_MAX = 1024;

} // namespace

DGM_CheckSumTest::DGM_CheckSumTest(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DGM_CheckSumTest::Open()
{
    AddCommands({
        // The buttons show the setting the test starts with.
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                if (_LayoutGroupList* g = GetGroup(LAYER_SCREEN, STOP_GROUP))
                    if (ToggleGroup* group = dynamic_cast<ToggleGroup*>(g->group))
                        group->SetSelection(mStopOnErrors ? STOP_ON : STOP_OFF);
            }),
        OnClick(LAYER_SCREEN, STOP_ON, [this] { SetStopOnErrors(TK_TRUE); }),
        OnClick(LAYER_SCREEN, STOP_OFF, [this] { SetStopOnErrors(TK_FALSE); }),
        OnClick(LAYER_SCREEN, LEAVE, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
    });
    MenuSystem::Open();
    // The pointer is static, so a second visit to this screen in the same run finds it set and
    // skips the load.
    if (!ProgressBar && mGlobals && mGlobals->World) {
        const std::string loc = MachinePath(std::string(LAYOUT_BASE) + DIAGNOSTICS_DIR);
        std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", loc.c_str());
        ProgressBar = mGlobals->World->LoadBmp(const_cast<char*>("chkbar"), 1, 1.0f);
    }
    LoadMenuLayout(*this, LAYER_SCREEN, DIAGNOSTICS_DIR, CHECKSUM_LAYOUT);
    OpenCheckSumFile();
}

DGM_CheckSumTest::~DGM_CheckSumTest()
{
    mList.Close();
    RemoveLayout(LAYER_SCREEN);
}

void DGM_CheckSumTest::OpenCheckSumFile()
{
    if (mList.Open(MachinePath(CHECKSUM_LIST))) return;
    MessageBox(const_cast<char*>("No Checksum File Found!!"), DIALOG_KIND_OK, 0);
    SetExit(TK_TRUE, MENU_MAIN);
}

int DGM_CheckSumTest::Run()
{
    mErrorsFound = 0;
    mRecordsDone = 0;
    // Counting keeps the read position, so the first CheckNextFile still gets the first record.
    mRecordCount = mList.CountRecords();
    while (!mExit) {
        CheckNextFile();
        if (!mGlobals || !mGlobals->World) break;
        mGlobals->World->PlayMovie(1, 0, nullptr, 0);
    }
    return mExitCode;
}

void DGM_CheckSumTest::CheckNextFile()
{
    if (!mList.IsOpen() || mFinished) return;
    std::string digest, path;
    if (mList.LoadNextRecord(digest, path) != ChecksumList::Valid) return;
    // The list names machine paths; the screen shows them as listed.
    const bool good = FileExists(path) && Run_md5sum(digest, path);
    // A missing file never reaches Run_md5sum, so a record gives one error and at most one
    // question. If the answer was no, mFinished is already set, yet this record is still shown and
    // counted below.
    if (!good) {
        ++mErrorsFound;
        char count[16];
        std::snprintf(count, sizeof count, "%d", mErrorsFound);
        SetItemText(LAYER_SCREEN, FAILED_PATH, path.c_str(), 2);
        SetItemText(LAYER_SCREEN, ERROR_COUNT, count, 2);
    }
    ++mRecordsDone;
    if (mRecordsDone >= mRecordCount) mFinished = TK_TRUE;
    UpdateStatusBar();
}

bool DGM_CheckSumTest::FileExists(const std::string& path)
{
    // Opened without waiting, so a FIFO in the list cannot hold the test up.
    const int fd = open(MachinePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Whatever opens counts as present, even a directory; that one fails later, since
    // CalculateFileMD5 returns an empty text for it.
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (mStopOnErrors) {
        // The precision in the format cuts the path at 1024 bytes. The fixed words take 48, so the
        // 64 extra bytes hold them and the terminator.
        char text[SHOWN_PATH_MAX + 64];
        std::snprintf(
            text, sizeof text, "File does NOT exist!!\n%.*s\n\nDo you want to continue?", SHOWN_PATH_MAX, path.c_str());
        if (MessageBox(text, DIALOG_KIND_YESNO, 0) == DIALOG_NO) mFinished = TK_TRUE;
    }
    return false;
}

bool DGM_CheckSumTest::Run_md5sum(const std::string& digest, const std::string& path)
{
    // The comparison is exact, so a digest listed in upper case does not match. An empty result
    // cannot match either, because ParseLine never calls a record with an empty digest Valid.
    if (digest == CalculateFileMD5(MachinePath(path).c_str())) return true;
    if (mStopOnErrors) {
        char text[SHOWN_PATH_MAX + 64];
        std::snprintf(text, sizeof text, "Detected an error in \n%.*s.\n\nDo you want to continue?", SHOWN_PATH_MAX,
            path.c_str());
        if (MessageBox(text, DIALOG_KIND_YESNO, 0) == DIALOG_NO) mFinished = TK_TRUE;
    }
    return false;
}

void DGM_CheckSumTest::UpdateStatusBar()
{
    if (mRecordCount <= 0 || !ProgressBar) return;
    // Adding 0.5 rounds to the nearest percent: 2 of 3 records give 67.17, so frame 67. 1 of 300
    // gives 0.83, so frame 0, which equals the initial mBarFrame and starts no animation.
    int frame = static_cast<int>(mRecordsDone / static_cast<double>(mRecordCount) * 100 + 0.5);
    if (frame > 100) frame = 100;
    if (frame == mBarFrame) return;
    _LayoutItem* item = GetItem(LAYER_SCREEN, BAR);
    Sprite* sprite = item ? item->control->GetSprite() : nullptr;
    if (!sprite) return;
    sprite->RunAnim(ProgressBar, frame, frame, 1, 0, 0.0f);
    // Stored only after the animation was started, so while the sprite is absent the next record
    // tries again.
    mBarFrame = frame;
}

void DGM_CheckSumTest::SetStopOnErrors(int on)
{
    mStopOnErrors = on ? TK_TRUE : TK_FALSE;
}
