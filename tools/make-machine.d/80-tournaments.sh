# Tournaments on, with seeded tables, when make-machine was asked for them
# (--tournaments). Runs after the core step: the settings image it writes
# needs the game list.
DIR=$1
BIN=$2
[ "$KORBA_MACHINE_TOURNAMENTS" = 1 ] || exit 0
[ -x "$BIN/tourneyseed" ] || { echo "80-tournaments: $BIN/tourneyseed is not built" >&2; exit 1; }
KORBA_ROOT=$DIR "$BIN/tourneyseed" || exit 1
