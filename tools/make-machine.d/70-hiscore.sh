# The foul-name lists of the high-score and tournament name entry: one word
# a line, matched anywhere in a name, upper or lower case alike. The lookup
# takes the list from the current language's folder under
# menugraphics/hiscore/ (or its substitute's), so every language folder laid
# out by the earlier steps gets a copy, English always.
DIR=$1
HS="$DIR/usr/local/share/orvel/menugraphics/hiscore"
mkdir -p "$HS/english" || exit 1
WORDS='DAMN
BASTARD
SHIT
FUCK
BITCH
WANK
TWAT'
for folder in "$HS" "$HS"/*/; do
  [ -d "$folder" ] || continue
  printf '%s\n' "$WORDS" > "$folder/badname.dat" || exit 1
  printf '%s\n' "$WORDS" > "$folder/nt_bad.dat" || exit 1
done
