// make-menuart: lays the front end's stand-in pictures, animations and
// sounds into the machine named by KORBA_ROOT (see ContentTable.cpp for the
// whole list). Game pictures follow the machine's game list, so the core
// data must be laid out first.
//   KORBA_ROOT=DIR make-menuart
// Text is drawn with the host's DejaVu Sans Bold; KORBA_MENUART_FONT names
// another TrueType file.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Canvas.h"
#include "ContentTable.h"
#include "ContentWriters.h"
#include "GameList.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "PaintedTexts.h"
#include "Painter.h"

namespace {

const char* const kDefaultFont = machine::kHostBoldFont;
// Frame times: the preview runs at about 12 frames a second, the post-game
// celebration a little faster.
constexpr int kPreviewFrameMs = 83;
constexpr int kPostgameFrameMs = 66;

// Where text is painted into a picture, beside the picture, for the text
// check (PaintedTexts.h).
bool WriteTextsBeside(const ContentFile& file, const std::vector<PaintedText>& texts, std::string* why)
{
    if (texts.empty()) return true;
    std::string path = file.Path;
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    path += kPaintedTextsSuffix;
    FILE* f = std::fopen(path.c_str(), "w");
    const std::string contents = FormatPaintedTexts(texts);
    const bool written = f && std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    if ((f && std::fclose(f) != 0) || !written) {
        *why = "cannot write " + path;
        return false;
    }
    return true;
}

// A still picture with what it says of its painted texts.
Canvas Painted(const ContentFile& file, std::string* why, bool* ok)
{
    std::vector<PaintedText> texts;
    Canvas cv = PaintPicture(file, &texts);
    *ok = WriteTextsBeside(file, texts, why);
    return cv;
}

bool Make(const ContentFile& file, std::string* why)
{
    size_t slash = file.Path.rfind('/');
    if (slash != std::string::npos && !MakeFolders(file.Path.substr(0, slash))) {
        *why = "cannot make the folder of " + file.Path;
        return false;
    }
    const ContentRow& row = file.Row;
    bool ok = true;
    switch (row.Type) {
    case Kind::Pcx:
    case Kind::PcxApart: {
        const Canvas cv = Painted(file, why, &ok);
        if (file.Path.size() > 4 && file.Path.compare(file.Path.size() - 4, 4, ".img") == 0)
            return ok && WriteImgPicture(file.Path, cv, row.Trans, why);
        return ok && WritePcxPicture(file.Path, cv, row.Trans, why);
    }
    case Kind::Img: {
        const Canvas cv = Painted(file, why, &ok);
        return ok && WriteImgPicture(file.Path, cv, row.Trans, why);
    }
    case Kind::Tga: {
        const Canvas cv = Painted(file, why, &ok);
        return ok && WriteTgaPicture(file.Path, cv, why);
    }
    case Kind::Flc:
        return WriteFlcAnimation(
            file.Path, PaintAnimation(file), row.Style == Look::Preview ? kPreviewFrameMs : kPostgameFrameMs, why);
    case Kind::Wav: {
        ToneShape tone;
        tone.LengthMs = row.W;
        tone.StartHz = row.H;
        tone.EndHz = row.Hue;
        tone.Steps = ParseSteps(file.Label);
        return WriteWavTone(file.Path, tone, why);
    }
    }
    return false;
}

} // namespace

int main()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "make-menuart: Allegro cannot start\n");
        return 1;
    }
    const char* fontPath = std::getenv("KORBA_MENUART_FONT");
    if (!fontPath || !*fontPath) fontPath = kDefaultFont;
    if (!Canvas::LoadFont(fontPath))
        std::fprintf(stderr, "make-menuart: no TrueType font at %s; labels use the built-in font\n", fontPath);

    std::vector<GameEntry> games;
    std::string messages;
    if (!ReadGameList(games, &messages))
        std::fprintf(stderr, "make-menuart: no game list in the machine; game pictures are not made\n");
    std::string notes;
    std::vector<ContentFile> files = Expand(games, &notes);
    messages += notes;
    if (!messages.empty()) std::fprintf(stderr, "make-menuart: %s", messages.c_str());

    int failed = 0;
    for (const ContentFile& f : files) {
        std::string why;
        if (!Make(f, &why)) {
            std::fprintf(stderr, "make-menuart: %s\n", why.c_str());
            ++failed;
        }
    }
    std::printf("make-menuart: %zu files for %zu games in %s\n", files.size() - size_t(failed), games.size(),
        MachinePath(machine::kOrvelShareFolder).c_str());
    return failed ? 1 : 0;
}
