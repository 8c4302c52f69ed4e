// Loading and saving the settings image with the corrections every load and
// save applies, so that a value damaged on disk or left by an older build
// never reaches the rest of the system out of range.
#include "FactoryConfig.h"
#include "NVRAMImage.h"

#include "Categories.h"
#include "cabkit.h"

namespace {

bool Loading = false;
bool FirstLoadDone = false;

// Free play (or the old promotion window) always shows one credit, so the
// player screens never ask for coins the machine will not take.
void GiveFreePlayCredit()
{
    if (!NVRAMData.Options[OptFreePlay] && !WithinDateRange("03-27-2001", "03-31-2001")) return;
    CabCreditsGuard guard;
    if (NVRAMData.Credits == 0) NVRAMData.Credits = 1;
}

} // namespace

void GetNVRAM()
{
    if (Loading) return;
    Loading = true;
    if (!FirstLoadDone) {
        FirstLoadDone = true;
        // The start-up load takes the first good copy and says which.
        NVLoadGoodCopy();
    } else {
        NVRead(reinterpret_cast<char*>(&NVRAMData), int(sizeof NVRAMData));
    }
    CheckSexDependencies();
    SetupCreditPulseWeights();
    SetActiveFlags();
    if (NVRAMData.QuickopPIN == 0) NVRAMData.QuickopPIN = FactoryQuickMenuCode();
    if (NVRAMData.SystemVolume < 1) NVRAMData.SystemVolume = 1;
    if (NVRAMData.SystemVolume > 127) NVRAMData.SystemVolume = 127;
    if (NVRAMData.Options[OptAddCredits]) NVRAMData.Options[OptFreePlay] = 0;
    GiveFreePlayCredit();
    ApplyPriceInfo();
    Loading = false;
}

void PutNVRAM()
{
    GiveFreePlayCredit();
    SetActiveFlags();
    NVWrite(reinterpret_cast<char*>(&NVRAMData), int(sizeof NVRAMData));
}
