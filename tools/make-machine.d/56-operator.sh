# The operator plug-ins (built beside the programs, BINDIR/../lib) go to the
# machine's module folder, and the operator menus' pictures and sounds beside
# their layouts. A plug-in that was not built is reported and skipped: the
# front end treats a missing module as one that returned at once.
DIR=$1
BIN=$2
LIB=$BIN/../lib
[ -x "$BIN/make-operatorart" ] || { echo "56-operator: $BIN/make-operatorart is not built" >&2; exit 1; }
DEST=$DIR/usr/local/lib/orvel
mkdir -p "$DEST" || exit 1
for plugin in backroom quickop; do
  if [ -f "$LIB/$plugin.so" ]; then
    cp "$LIB/$plugin.so" "$DEST/$plugin.so" || exit 1
  else
    echo "56-operator: $LIB/$plugin.so is not built" >&2
  fi
done
KORBA_ROOT=$DIR "$BIN/make-operatorart" || exit 1
exit 0
