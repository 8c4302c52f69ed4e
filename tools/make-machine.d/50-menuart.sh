# The front end's pictures, animations and sounds (stand-ins drawn by
# make-menuart). Game pictures follow the game list laid out by the core
# step, so this runs after it.
DIR=$1
BIN=$2
[ -x "$BIN/make-menuart" ] || { echo "50-menuart: $BIN/make-menuart is not built" >&2; exit 1; }
KORBA_ROOT=$DIR "$BIN/make-menuart" || exit 1
