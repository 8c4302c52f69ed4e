# The settings side of a machine: the country code and the regional dial-in
# defaults (one 432-byte record per region, stored plain: they carry no
# account, only the service's address and the modem set-up). The live
# settings files are made by the machine itself on first start.
DIR=$1
RV="$DIR/var/orvel/rallyvanta"
mkdir -p "$RV" "$DIR/var/config"
chmod 0755 "$RV" "$DIR/var/config"
[ -f "$DIR/var/config/country.cfg" ] || echo 0 > "$DIR/var/config/country.cfg"

region() {
  f="$RV/dialinfo.$1"
  [ -f "$f" ] && return 0
  head -c 432 /dev/zero > "$f" || return 1
  # ServerAddress at 134, ModemInit at 232; everything else zero.
  printf %s 127.0.0.1 | dd of="$f" bs=1 seek=134 conv=notrunc 2>/dev/null
  printf '%s' 'AT&F&C1&D2' | dd of="$f" bs=1 seek=232 conv=notrunc 2>/dev/null
  chmod 0644 "$f"
}
for r in us ca mx uk fr ge gk ic; do
  region "$r" || exit 1
done
