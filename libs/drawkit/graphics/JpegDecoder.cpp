// libjpeg glue: a data source over Allegro's packed-file reader (so library
// members decode too) or over a buffer of known length, an error manager that
// returns instead of exiting, and the conversion of scan lines into a bitmap
// of the current colour depth.
#include <allegro.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "ImageFiles.h"

namespace {

constexpr size_t JPEG_BUFFER = 4096;
// Static because libjpeg keeps reading through the pointer after FillInput has returned.
const JOCTET FAKE_EOI[2] = {0xFF, JPEG_EOI};

// pub has to stay the first member: libjpeg only knows a jpeg_source_mgr, and the callbacks cast
// that pointer back to PackSource.
struct PackSource {
    jpeg_source_mgr pub;
    PACKFILE* file;       // null for a memory source
    const JOCTET* memory; // the whole image of a memory source
    size_t memorySize;
    // Belongs to the decompressor's permanent pool and is released with it; only a file source
    // fills it.
    JOCTET* buffer;
    // True until the first successful fill; tells an empty input, a fatal error, from one that is
    // cut short.
    boolean startOfFile;
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<PackSource*>(cinfo->src)->startOfFile = TRUE;
}

// libjpeg calls this when its buffer has run out. It never suspends: it delivers bytes, delivers
// the fake marker or leaves through the error exit. A memory source has nothing left on a second
// call and so gets the marker.
boolean FillInput(j_decompress_ptr cinfo)
{
    PackSource* src = reinterpret_cast<PackSource*>(cinfo->src);
    long got = 0;
    if (src->file) {
        got = pack_fread(src->buffer, JPEG_BUFFER, src->file);
        if (got > 0) src->pub.next_input_byte = src->buffer;
    } else if (src->memory) {
        // The memory image is handed over once, whole.
        got = static_cast<long>(src->memorySize);
        src->pub.next_input_byte = src->memory;
        src->memory = nullptr;
    }
    if (got <= 0) {
        // Does not return: ErrorExit jumps back into Decode.
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker ends decoding cleanly with what was read.
        src->pub.next_input_byte = FAKE_EOI;
        got = 2;
    }
    src->pub.bytes_in_buffer = static_cast<size_t>(got);
    src->startOfFile = FALSE;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long n)
{
    PackSource* src = reinterpret_cast<PackSource*>(cinfo->src);
    if (n <= 0) return;
    // Skipping 5000 bytes with 1000 buffered leaves 4000; a refill of 4096 then leaves 96. Past
    // the end of the input each refill supplies the two marker bytes, so the loop still ends.
    while (n > static_cast<long>(src->pub.bytes_in_buffer)) {
        n -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= static_cast<size_t>(n);
}

void TermSource(j_decompress_ptr)
{
}

void UseSource(j_decompress_ptr cinfo, PACKFILE* file, const JOCTET* memory, size_t memorySize)
{
    // Both blocks come from the permanent pool, so jpeg_destroy_decompress frees them and nothing
    // here has to.
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(PackSource)));
        PackSource* src = reinterpret_cast<PackSource*>(cinfo->src);
        src->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, JPEG_BUFFER));
    }
    PackSource* src = reinterpret_cast<PackSource*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInput;
    src->pub.skip_input_data = SkipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    // An empty buffer makes libjpeg call FillInput for the very first byte.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = file;
    src->memory = memory;
    src->memorySize = memorySize;
}

// pub comes first for the same reason as in PackSource: ErrorExit reaches back through the err
// pointer.
struct ErrorJump {
    jpeg_error_mgr pub;
    jmp_buf back;
};

// libjpeg requires that this function does not return to it.
void ErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->back, 1);
}
void Quiet(j_common_ptr)
{
}

// Everything the decode owns lives outside the setjmp frame so that a
// fatal error can release it.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorJump err;
    // This and row are null while there is nothing to release, which lets the error path run at
    // any stage.
    BITMAP* bmp = nullptr;
    JSAMPLE* row = nullptr;
};

BITMAP* Decode(
    DecodeState& st, PACKFILE* file, const unsigned char* data, size_t size, RGB* pal, const JpegParams& params)
{
    jpeg_decompress_struct& cinfo = st.cinfo;
    cinfo.err = jpeg_std_error(&st.err.pub);
    st.err.pub.error_exit = ErrorExit;
    st.err.pub.output_message = Quiet;
    // Passed with 0 at first; ErrorExit and the checks below come back here with 1. It stands
    // before jpeg_create_decompress because that call can already raise an error.
    if (setjmp(st.err.back)) {
        jpeg_destroy_decompress(&cinfo);
        if (st.bmp) destroy_bitmap(st.bmp);
        delete[] st.row;
        st.bmp = nullptr;
        st.row = nullptr;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // Bounded working memory: no picture of the machine needs more.
    cinfo.mem->max_memory_to_use = 256L * 1024 * 1024;
    UseSource(&cinfo, file, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Tested on the unscaled size right after the header, before any pixel memory is asked for.
    // Scaling only shrinks the picture, so the output stays within the limits too.
    if (static_cast<long long>(cinfo.image_width) > BITMAP_MAX_SIDE
        || static_cast<long long>(cinfo.image_height) > BITMAP_MAX_SIDE
        || static_cast<long long>(cinfo.image_width) * cinfo.image_height > BITMAP_MAX_PIXELS)
        longjmp(st.err.back, 1);
    const bool grey = params.grey || cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    int denom = params.scaleDenom;
    // Any other divisor falls back to full size. With 8, a picture 1600 wide comes out 200 wide.
    if (denom != 1 && denom != 2 && denom != 4 && denom != 8) denom = 1;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denom);
    if (params.fastDct) {
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
    }
    const int depth = get_color_depth();
    // On an 8-bit display libjpeg itself reduces the picture to a palette, so scan lines then hold
    // colour indices instead of colours.
    if (depth == 8) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = params.colours < 2 ? 2 : (params.colours > 256 ? 256 : params.colours);
        cinfo.dither_mode = params.dither ? JDITHER_FS : JDITHER_NONE;
    }
    jpeg_start_decompress(&cinfo);
    // The output size takes scaling into account and is final once decompression has started.
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    st.bmp = create_bitmap_ex(depth, w, h);
    if (!st.bmp) longjmp(st.err.back, 1);
    // Three samples per pixel suit RGB; grey and indexed lines use only the first third.
    st.row = new JSAMPLE[static_cast<size_t>(w) * 3];
    // Allegro palettes hold 6-bit channels, so 255 >> 2 becomes 63. A grey colour map has one
    // component, which is copied to all three. Entries past the colours in use keep what the
    // caller had there.
    if (depth == 8 && pal && cinfo.colormap) {
        for (int i = 0; i < cinfo.actual_number_of_colors && i < 256; ++i) {
            int r = cinfo.colormap[0][i];
            int g = cinfo.out_color_components > 1 ? cinfo.colormap[1][i] : r;
            int b = cinfo.out_color_components > 2 ? cinfo.colormap[2][i] : r;
            pal[i].r = static_cast<unsigned char>(r >> 2);
            pal[i].g = static_cast<unsigned char>(g >> 2);
            pal[i].b = static_cast<unsigned char>(b >> 2);
        }
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {st.row};
        // Taken before the read, which advances output_scanline.
        const int y = static_cast<int>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        for (int x = 0; x < w; ++x) {
            if (depth == 8) {
                st.bmp->line[y][x] = st.row[x];
                continue;
            }
            int r, g, b;
            if (cinfo.out_color_components == 1)
                r = g = b = st.row[x];
            else
                r = st.row[3 * x], g = st.row[3 * x + 1], b = st.row[3 * x + 2];
            // Packed directly as 5-6-5: 255, 128, 0 gives 0xFC00. Other depths go through
            // Allegro's own conversion.
            if (depth == 16)
                reinterpret_cast<uint16_t*>(st.bmp->line[y])[x]
                    = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            else
                putpixel(st.bmp, x, y, makecol_depth(depth, r, g, b));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    delete[] st.row;
    st.row = nullptr;
    // Ownership passes to the caller, so the state gives up its pointer first.
    BITMAP* out = st.bmp;
    st.bmp = nullptr;
    return out;
}

} // namespace

BITMAP* load_jpeg_ex(const char* path, RGB* pal, const JpegParams& params)
{
    if (!path) return nullptr;
    PACKFILE* f = pack_fopen(path, F_READ);
    if (!f) return nullptr;
    DecodeState st;
    BITMAP* b = Decode(st, f, nullptr, 0, pal, params);
    // Reached on failure too, because a fatal error lands inside Decode and comes back as null.
    pack_fclose(f);
    return b;
}

BITMAP* load_jpeg(const char* path, RGB* pal)
{
    return load_jpeg_ex(path, pal, JpegParams());
}

// The data is read in place, so it must stay valid until the call returns.
BITMAP* load_memory_jpeg(const unsigned char* data, size_t size, RGB* pal)
{
    if (!data || !size) return nullptr;
    DecodeState st;
    return Decode(st, nullptr, data, size, pal, JpegParams());
}
