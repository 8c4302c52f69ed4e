# The folders of a machine. Data folders start empty; the backup folder of
# the settings is private to the machine's user.
DIR=$1
for d in var/config var/orvel/ads/vbb var/orvel/ddc var/orvel/rallyvanta/database \
         var/orvel/rallyvanta/updates \
         usr/local/share/orvel/config usr/local/share/orvel/menugraphics \
         usr/local/share/orvel/fonts usr/local/lib/orvel home/zolt etc; do
  mkdir -p "$DIR/$d"
  chmod 0755 "$DIR/$d"
done
mkdir -p "$DIR/home/zolt/var.bak/config"
chmod 0700 "$DIR/home/zolt/var.bak" "$DIR/home/zolt/var.bak/config"
# The hardware description of a machine without a touch controller, with
# the keys the diagnostics' system information page shows (network, sound,
# video, touchscreen). No line may name "microtouch": that would select the
# MicroTouch driver.
cat > "$DIR/var/config/hardware.cfg" <<'CFG'
board: pc
network: eth0 (stand-in network on the loopback link)
sound: sb16
video: vesa
touchscreen: none (the X pointer stands in for touches)
CFG
[ -f "$DIR/etc/version" ] || echo "korba 1.0" > "$DIR/etc/version"
