# The machine's fonts: the bitmap fonts rendered from DejaVu, and DejaVu
# TrueType files for the modules' TrueType text.
DIR=$1
BIN=$2
FONTS="$DIR/usr/local/share/orvel/fonts"
DEJAVU=/usr/share/fonts/truetype/dejavu
mkdir -p "$FONTS"
chmod 0755 "$FONTS"
"$BIN/fontgen" "$FONTS" "$DEJAVU" || exit 1
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf DejaVuSerif.ttf; do
  cp "$DEJAVU/$f" "$FONTS/$f" || exit 1
done
