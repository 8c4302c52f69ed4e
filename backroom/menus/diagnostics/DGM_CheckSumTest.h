// The checksum test: goes once through the checksum list, one record a
// frame, and counts the listed files that are missing or whose MD5 digest
// differs (or that are not regular files, which are never read). With stop
// on errors on, each error asks whether to go on; "no" ends the test there.
#pragma once
#include <string>

#include "ChecksumList.h"
#include "MenuSystem.h"

class Bitmap;

class DGM_CheckSumTest : public MenuSystem {
public:
    DGM_CheckSumTest(KorbaGlobals* globals, MenuSystem* parent);
    ~DGM_CheckSumTest() override;
    int Run() override;

    // The bar's frame chain, loaded once per plug-in run (the entry forgets
    // it: it belongs to the world of the run).
    static Bitmap* ProgressBar;

    int RecordCount() const { return mRecordCount; }
    int RecordsDone() const { return mRecordsDone; }
    int ErrorsFound() const { return mErrorsFound; }
    int IsFinished() const { return mFinished; }
    int BarFrame() const { return mBarFrame; }

protected:
    void Open() override;

private:
    void OpenCheckSumFile();
    void CheckNextFile();
    bool FileExists(const std::string& path);
    // True when the file's digest is the listed one.
    bool Run_md5sum(const std::string& digest, const std::string& path);
    void UpdateStatusBar();
    void SetStopOnErrors(int on);

    ChecksumList mList;
    int mRecordCount = 0;
    int mRecordsDone = 0;
    int mErrorsFound = 0;
    int mStopOnErrors = -1;
    int mFinished = 0;
    int mBarFrame = 0;
};
