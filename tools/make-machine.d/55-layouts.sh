# The operator plug-ins' layout files with their pictures, and the text
# engine's translation sets. Layout folders mirror backroom/layouts/ under
# the game pictures' sibling folder usr/local/share/orvel/backroom/.
DIR=$1
BIN=$2
SRC=$3
[ -x "$BIN/make-layoutart" ] || { echo "55-layouts: $BIN/make-layoutart is not built" >&2; exit 1; }
DEST=$DIR/usr/local/share/orvel/backroom
# Layout folders are reached as gamegraphics/../backroom/: both must exist.
mkdir -p "$DEST" "$DIR/usr/local/share/orvel/gamegraphics" "$DIR/usr/local/share/orvel/translations" || exit 1
(cd "$SRC/backroom/layouts" && find . -name '*.layout' | while read -r f; do
  mkdir -p "$DEST/$(dirname "$f")" && cp "$f" "$DEST/$f" || exit 1
done) || exit 1
cp "$SRC/libs/glyphkit/translations/"*.txt "$DIR/usr/local/share/orvel/translations/" || exit 1
KORBA_ROOT=$DIR "$BIN/make-layoutart" || exit 1
