# The sample outside modules, built beside the programs (BINDIR/../lib), go to
# the machine's module folder. A module that was not built is reported and
# skipped: the front end treats a missing module as one that returned at once.
DIR=$1
BIN=$2
LIB=$BIN/../lib
DEST=$DIR/usr/local/lib/orvel
mkdir -p "$DEST" || exit 1
for mod in demo idle melvex showcase; do
  if [ -f "$LIB/$mod.so" ]; then
    cp "$LIB/$mod.so" "$DEST/$mod.so" || exit 1
  else
    echo "60-modules: $LIB/$mod.so is not built" >&2
  fi
done
exit 0
