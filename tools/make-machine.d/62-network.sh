# The games' help texts and the content packs of the network games menu.
# Every machine holds the packs' content (so a test makes a pack active by
# writing its index file); with KORBA_MACHINE_CONTENT=1 (the demo) three of
# the four packs are active, dated so that the menu shows a fixed date.
DIR=$1
BIN=$2
[ -x "$BIN/make-helptexts" ] || { echo "62-network: $BIN/make-helptexts is not built" >&2; exit 1; }
KORBA_ROOT=$DIR "$BIN/make-helptexts" >/dev/null || exit 1
DDC="$DIR/var/orvel/ddc"
for pack in brainbout cluewhirl wordknot letterloop; do
  mkdir -p "$DDC/$pack/english" || exit 1
  printf 'Which planet is closest to the sun?|Mercury\nHow many sides has a hexagon?|6\n' \
    > "$DDC/$pack/english/pack001.txt" || exit 1
done
# The letter game keeps its word list beside the language folders.
printf 'LOOP\nLETTER\n' > "$DDC/letterloop/words.txt" || exit 1
# One content play costs 25 hundredths.
printf '\031' > "$DDC/nfprice.dat" || exit 1
if [ "${KORBA_MACHINE_CONTENT:-0}" = 1 ]; then
  for index in bbddc.dat cwddc.dat wkddc.dat; do
    echo "pack001" > "$DDC/$index" || exit 1
    touch -d "2026-11-20 12:00" "$DDC/$index" || exit 1
  done
  # The content games (69, 83, 52 for these packs) have no module of their
  # own on a stand-in machine: the sample game plays for them. A module's
  # name is the second line of its game's record in the game list.
  MODS="$DIR/usr/local/lib/orvel"
  LIST="$DIR/usr/local/share/orvel/config/gamedata.dat"
  if [ -f "$MODS/demo.so" ]; then
    for game in 69 83 52; do
      mod=$(awk -v mark="* game $game" '$0 == mark { getline; getline; print; exit }' "$LIST")
      case "$mod" in
        ''|*/*|.*) echo "62-network: no usable module name for game $game" >&2 ;;
        *) [ -f "$MODS/$mod.so" ] || cp "$MODS/demo.so" "$MODS/$mod.so" || exit 1 ;;
      esac
    done
  fi
fi
exit 0
