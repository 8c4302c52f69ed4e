# Tournaments on, with seeded tables, when make-machine was asked for them
# (--tournaments). Runs after the core step: the settings image it writes
# needs the game list.
DIR=$1
BIN=$2
[ "$KORBA_MACHINE_TOURNAMENTS" = 1 ] || exit 0
[ -x "$BIN/tourneyseed" ] || { echo "80-tournaments: $BIN/tourneyseed is not built" >&2; exit 1; }
KORBA_ROOT=$DIR "$BIN/tourneyseed" || exit 1
# The terms a new player accepts at registration.
TERMS="$DIR/usr/local/share/orvel/menugraphics/N_TOURN/NTAGREE.TXT"
mkdir -p "$(dirname "$TERMS")"
[ -f "$TERMS" ] || cat > "$TERMS" <<'TXT'
TOURNAMENT TERMS

Your handle and scores are shown in the
rankings of every location that takes part.

Prizes are paid by the location that
announces them.
TXT
