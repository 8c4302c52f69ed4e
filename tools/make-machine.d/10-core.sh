# The core data: game list, factory configuration, phrase tables, and the
# high-score language folders that make the configured languages available.
DIR=$1
BIN=$2
KORBA_ROOT=$DIR "$BIN/make-coredata" || exit 1
for lang in english german french spanish; do
  mkdir -p "$DIR/usr/local/share/orvel/menugraphics/hiscore/$lang"
done
