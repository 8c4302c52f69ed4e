# The settings side of a machine: the country code, and the folder of the
# regional dial-in defaults (written by make-coredata). The live settings
# files are made by the machine itself on first start.
DIR=$1
RV="$DIR/var/orvel/rallyvanta"
mkdir -p "$RV" "$DIR/var/config"
chmod 0755 "$RV" "$DIR/var/config"
[ -f "$DIR/var/config/country.cfg" ] || echo 0 > "$DIR/var/config/country.cfg"
# The exit marker says the operator left the front end on its last run; a
# machine laid out again starts without one, so a marker found after the
# next stop is that stop's.
rm -f "$DIR/var/config/commandline"
