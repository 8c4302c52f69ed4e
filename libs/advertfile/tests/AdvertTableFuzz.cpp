// Advert table images and IMG headers of any bytes: only whole records are
// read, every time stays within the longest a screen is shown, screens past
// a short table stay off, and an accepted picture fits the screen and its
// file. Every record the editor decodes has bounded texts, a count within
// 0..16, colours within -255..0 and picture names that name no folder, and
// survives a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AdvertTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t seconds[kAdvertScreens];
    const int whole = ParseAdvertTable(data, size, seconds);
    const size_t expected = size / sizeof(AdvertScreenData);
    if (whole != static_cast<int>(expected < kAdvertScreens ? expected : kAdvertScreens)) abort();
    for (int i = 0; i < kAdvertScreens; ++i) {
        if (seconds[i] > kAdvertLongestSeconds) abort();
        if (i >= whole && seconds[i] != 0) abort();
    }

    for (size_t at = 0; at < size; at += sizeof(AdvertScreenData)) {
        AdvertScreenRecord r;
        DecodeAdvertScreen(data + at, size - at, &r);
        if (r.ElementCount < 0 || r.ElementCount > kAdvertMaxElements) abort();
        if (std::strlen(r.Background) >= sizeof r.Background || !AdvertPictureNameSafe(r.Background)) abort();
        for (int k = 0; k < r.ElementCount; ++k) {
            const AdvertElementRecord& e = r.Elements[k];
            if (std::strlen(e.Name) > kAdvertMaxText || std::strlen(e.FontName) >= sizeof e.FontName) abort();
            if (e.Red < -255 || e.Red > 0 || e.Green < -255 || e.Green > 0 || e.Blue < -255 || e.Blue > 0) abort();
            if (e.Type != 1 && e.Name[0] && !AdvertPictureNameSafe(e.Name)) abort();
        }
        uint8_t again[sizeof(AdvertScreenData)];
        EncodeAdvertScreen(r, again);
        AdvertScreenRecord back;
        if (!DecodeAdvertScreen(again, sizeof again, &back)) abort();
        uint8_t twice[sizeof(AdvertScreenData)];
        EncodeAdvertScreen(back, twice);
        if (std::memcmp(again, twice, sizeof again) != 0) abort();
    }

    if (size >= 8) {
        const long long fileSize = static_cast<long long>(size);
        if (AdvertImageFits(data, fileSize)) {
            const int32_t w = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
            const int32_t h = static_cast<int32_t>(data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24);
            if (w < 1 || w > 640 || h < 1 || h > 480 || fileSize != 8 + 2LL * w * h) abort();
        }
    }
    return 0;
}
