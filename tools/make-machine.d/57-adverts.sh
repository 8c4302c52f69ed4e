# A sample advert show: the advert table with two screens switched on, their
# rendered screens and a few operator pictures (make-advertsample), so the
# main menu's advert button has something to show.
DIR=$1
BIN=$2
[ -x "$BIN/make-advertsample" ] || { echo "57-adverts: $BIN/make-advertsample is not built" >&2; exit 1; }
KORBA_ROOT=$DIR "$BIN/make-advertsample" || exit 1
