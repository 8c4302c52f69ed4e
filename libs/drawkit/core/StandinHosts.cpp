// What the core hands the stand-in platform libraries. They sit below the
// core and never name its objects, so each gets, as this library loads and
// before any code of its host runs, the fields of the settings image it
// keeps and the calls that tell the core of a change. However a host of the
// core starts (the front end, a module, the operator plug-ins, a test that
// only drives the board), the stand-ins are wired as the core expects.
#include <cstddef>

#include "NVRAMImage.h"
#include "kglob.h"

#include "audiokit.h"
#include "cabkit.h"
#include "melvex.h"
#include "skylane.h"
#include "tenderkit.h"
#include "wirekit.h"

namespace {

// A field of the packed image that a stand-in changes in place, atomically
// in the board's case: its offset keeps it aligned in the aligned image.
template <class T, size_t Offset> T* ImageField()
{
    static_assert(Offset % alignof(T) == 0, "a field changed in place is aligned");
    return reinterpret_cast<T*>(reinterpret_cast<char*>(&NVRAMData) + Offset);
}
#define KORBA_IMAGE_FIELD(type, field) ImageField<type, offsetof(NVRAMImage, field)>()

// The main loops look at this mark; the settings saver's watcher, which
// sleeps until told, saves the coins at once.
void ImageChanged()
{
    __atomic_store_n(&KGlob.NVRAMDirty, 1, __ATOMIC_SEQ_CST);
    NVSaveWatchPoke();
}

void PartialCreditTime(uint32_t ms)
{
    __atomic_store_n(&KGlob.PartialCreditTime, ms, __ATOMIC_SEQ_CST);
}

const USBIO* Board()
{
    return KGlob.IOBoard;
}

void NetworkUp(uint8_t up)
{
    KGlob.NetworkUp = up;
}

void LinkedUnits(uint8_t units)
{
    KGlob.LinkedUnits = units;
}

struct HandOver {
    CabHost board;
    MelvexHost jukebox;
    TenderHost cardReader;
    WirekitHost network;
    SkylaneHost link;
    AudiokitHost sound;

    HandOver()
        : board{KORBA_IMAGE_FIELD(uint16_t, Credits), KORBA_IMAGE_FIELD(uint32_t, CoinCreditsCurrent),
            KORBA_IMAGE_FIELD(uint32_t, CoinCreditsLifetime), KORBA_IMAGE_FIELD(float, CoinCountCurrent),
            KORBA_IMAGE_FIELD(float, CoinCountLifetime), NVRAMData.ChannelCoins, NVRAMData.ChannelCredits,
            NVRAMData.ChannelMeterPulses, &Ralvo_meter_on_cnt, ImageChanged, PartialCreditTime},
          jukebox{KORBA_IMAGE_FIELD(uint16_t, JukeboxCreditsCurrent),
              KORBA_IMAGE_FIELD(uint32_t, JukeboxCreditsLifetime), ImageChanged},
          cardReader{NVRAMData.CCMerchantLogin, NVRAMData.CCMerchantPassword, ImageChanged, Board}, network{NetworkUp},
          link{LinkedUnits}, sound{FileLoc, FILE_LOC_SIZE - 1}
    {
        CabSetHost(&board);
        MelvexSetHost(&jukebox);
        TenderSetHost(&cardReader);
        WirekitSetHost(&network);
        SkylaneSetHost(&link);
        AudiokitSetHost(&sound);
    }
};

// Never destroyed: the board's heartbeat may still count while the process's
// static objects are torn down.
[[maybe_unused]] HandOver* const Handed = new HandOver;

} // namespace
