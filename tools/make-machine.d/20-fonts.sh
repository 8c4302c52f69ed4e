# The machine's fonts: the bitmap fonts rendered from DejaVu, and DejaVu
# TrueType files for the modules' TrueType text.
DIR=$1
BIN=$2
FONTS="$DIR/usr/local/share/orvel/fonts"
DEJAVU=/usr/share/fonts/truetype/dejavu
mkdir -p "$FONTS"
chmod 0755 "$FONTS"
"$BIN/fontgen" "$FONTS" "$DEJAVU" || exit 1
# Every face the text engine names, so that none is missing from the machine.
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf \
         DejaVuSerif.ttf DejaVuSerif-Bold.ttf DejaVuSerif-Italic.ttf DejaVuSerif-BoldItalic.ttf \
         DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf DejaVuSansMono-Oblique.ttf DejaVuSansMono-BoldOblique.ttf; do
  cp "$DEJAVU/$f" "$FONTS/$f" || exit 1
done
