# The showcase module's asset library: a folder of FLIC files with its index
# THEFILES.DAT, made from two of the machine's bitmap fonts (their glyph
# strips are FLIC animations like any other).
DIR=$1
FONTS="$DIR/usr/local/share/orvel/fonts"
LIB="$DIR/usr/local/share/orvel/gamegraphics/misc/showcase"
mkdir -p "$LIB" || exit 1
cp "$FONTS/12x16.flc" "$LIB/12x16.flc" || exit 1
cp "$FONTS/digital.flc" "$LIB/digital.flc" || exit 1
# The index's last two lines are not items.
printf '12x16\ndigital.flc\nend\n\n' > "$LIB/THEFILES.DAT" || exit 1
exit 0
