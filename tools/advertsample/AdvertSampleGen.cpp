// make-advertsample: lays a sample advert show into the machine named by
// KORBA_ROOT: the advert table vbb.dat with two screens switched on (5 s and
// 10 s), their rendered screens vbbscrn00.img and vbbscrn01.img, and the
// operator's pictures user/1.pcx, user/2.jpg (with their own background) and
// nbg/1.pcx (without).
//   KORBA_ROOT=DIR make-advertsample
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "AdvertSample.h"
#include "AdvertTable.h"
#include "Canvas.h"
#include "ContentWriters.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

// Builds one table entry. A null screen returns the defaults untouched, which is how WriteTable
// fills the slots after the samples; otherwise the screen's own values and both text lines are
// written over those defaults.
AdvertScreenRecord Record(const SampleScreen* screen)
{
    AdvertScreenRecord r;
    DefaultAdvertScreen(&r);
    if (!screen) return r;
    r.ElementCount = 2;
    r.DisplaySeconds = screen->Seconds;
    std::snprintf(r.Background, sizeof r.Background, "%s", screen->Background);
    for (int k = 0; k < 2; ++k) {
        AdvertElementRecord& e = r.Elements[k];
        const SampleText& t = screen->Lines[k];
        std::snprintf(e.Name, sizeof e.Name, "%s", t.Text);
        std::snprintf(e.FontName, sizeof e.FontName, "%s", "Bureau");
        e.Size = t.Size;
        e.Justify = 3;
        // Colours stay as offsets from full intensity, as in SampleText: 0, 0, -255 leaves red and
        // green full and removes blue, giving yellow.
        e.Red = t.Red;
        e.Green = t.Green;
        e.Blue = t.Blue;
        e.Type = 1;
        e.X = t.X;
        e.Y = t.Y;
        // The two lines get depths 100 and 101, so they never share one.
        e.Depth = 100 + k;
    }
    return r;
}

bool WriteTable(std::string* why)
{
    // The image is static, which keeps the whole table off the stack and starts it zeroed. Slot n
    // begins at n * sizeof(AdvertScreenData), so kAdvertTableSize must hold kAdvertScreens such
    // slots.
    static uint8_t image[kAdvertTableSize];
    for (int n = 0; n < kAdvertScreens; ++n)
        EncodeAdvertScreen(
            Record(n < kSampleScreens ? &kSampleScreen[n] : nullptr), image + n * sizeof(AdvertScreenData));
    return SaveAdvertTableImage(image, why);
}

Canvas OperatorPicture(const char* text, int hue, int w, int h, bool background)
{
    Canvas cv(w, h);
    if (background)
        cv.VGradient(0, 0, w, h, HueRgb(hue, 220), HueRgb(hue + 40, 90));
    else
        cv.RoundPlate(0, 0, w, h, 30, HueRgb(hue, 230), HueRgb(hue, 120));
    // The width limit of w - 40 leaves 20 pixels on either side of the centred text: 600 of 640,
    // or 360 of 400.
    cv.Text(text, w / 2, h / 2, 48, w - 40, Rgb{255, 255, 255});
    return cv;
}

// Returns false and fills why when the file cannot be opened or closed. Errors that libjpeg itself
// treats as fatal do not come back here, because its standard handler ends the process.
bool WriteJpegPicture(const std::string& path, const Canvas& cv, std::string* why)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *why = "cannot write " + path;
        return false;
    }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(cv.W());
    c.image_height = JDIMENSION(cv.H());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so the input fields are set before this call
    // and the quality after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(cv.W()) * 3);
    // Rows go out one at a time from a reused buffer, 1920 bytes for a width of 640. All
    // image_height rows must be written before jpeg_finish_compress.
    for (int y = 0; y < cv.H(); ++y) {
        for (int x = 0; x < cv.W(); ++x) {
            const Rgb p = Canvas::ColourOf(cv.At(x, y));
            row[size_t(x) * 3] = p.r;
            row[size_t(x) * 3 + 1] = p.g;
            row[size_t(x) * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Buffered data may only reach the disk on closing, so a failure here counts as a failed
    // write.
    if (std::fclose(f) != 0) {
        *why = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

int main()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "make-advertsample: Allegro cannot start\n");
        return 1;
    }
    if (!Canvas::LoadFont(machine::kHostBoldFont))
        std::fprintf(stderr, "make-advertsample: no TrueType font at %s; labels use the built-in font\n",
            machine::kHostBoldFont);

    // File names are appended directly to these paths further down, so each must end with a
    // separator.
    const std::string vbb = MachinePath(machine::kAdvertScreensFolder);
    const std::string user = MachinePath(machine::kUserAdvertsFolder);
    const std::string nbg = MachinePath(machine::kBackgroundAdvertsFolder);
    for (const std::string& folder : {vbb, user, nbg})
        if (!MakeFolders(folder)) {
            std::fprintf(stderr, "make-advertsample: cannot make %s\n", folder.c_str());
            return 1;
        }

    std::string why;
    // Once a step fails, ok short-circuits the remaining ones, so why still holds the first
    // failure's message. Files already written stay in place.
    bool ok = WriteTable(&why);
    for (int n = 0; ok && n < kSampleScreens; ++n) {
        char screen[32];
        std::snprintf(screen, sizeof screen, "vbbscrn%02d.img", n);
        ok = WriteImgPicture(vbb + screen, RenderSampleScreen(kSampleScreen[n]), false, &why);
    }
    ok = ok && WritePcxPicture(user + "1.pcx", OperatorPicture("TODAY: DARTS CUP", 120, 640, 480, true), false, &why);
    ok = ok && WriteJpegPicture(user + "2.jpg", OperatorPicture("FRESH COFFEE", 30, 640, 480, true), &why);
    ok = ok && WritePcxPicture(nbg + "1.pcx", OperatorPicture("ASK AT THE BAR", 280, 400, 240, false), true, &why);
    if (!ok) {
        std::fprintf(stderr, "make-advertsample: %s\n", why.c_str());
        return 1;
    }
    std::printf("make-advertsample: advert table, 2 rendered screens and 3 operator pictures in %s\n",
        MachinePath(machine::kAdvertsFolder).c_str());
    return 0;
}
