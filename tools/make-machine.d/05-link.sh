# The machine's network interfaces, as the network library reads them: one
# line per interface, "NAME ADDRESS BROADCAST". Loopback addresses keep a
# demo or test machine off every real network.
#
# Every machine gets a link of its own, 127.X.Y.10 with broadcast
# 127.X.Y.255: machines on one host that shared 127.255.255.255 would hear
# each other's announcements, take each other for linked units, and fight
# over one address. X.Y is claimed under $TMPDIR/korba-links by a symbolic
# link to the machine's folder; a claim whose folder is gone, or whose folder
# now holds another link, is free again. Machines meant to be linked get one
# table written over this one.
DIR=$1
NET=$DIR/var/config/netif.cfg
[ -f "$NET" ] && exit 0
CLAIMS=${TMPDIR:-/tmp}/korba-links
mkdir -p "$CLAIMS" || exit 1

# Whether the claim names a live machine on link 127.$1.
claimed() {
  owner=$(readlink "$CLAIMS/$1") || return 1
  [ -d "$owner" ] || return 1
  [ -f "$owner/var/config/netif.cfg" ] || return 0
  grep -q " 127\.$1\.10 " "$owner/var/config/netif.cfg"
}

# Whether some running program already receives on the link's broadcast.
in_use() {
  command -v ss >/dev/null 2>&1 || return 1
  [ -n "$(ss -Hunl "src 127.$1.255" 2>/dev/null)" ]
}

# Start where the folder's name points, so that machines laid out together
# rarely probe the same claims.
crc=$(printf %s "$DIR" | cksum | cut -d' ' -f1)
span=$((254 * 256))
tries=0
while [ $tries -lt 512 ]; do
  n=$(( (crc + tries) % span ))
  link=$((1 + n / 256)).$((n % 256))
  tries=$((tries + 1))
  if claimed "$link" || in_use "$link"; then
    continue
  fi
  rm -f "$CLAIMS/$link"
  ln -s "$DIR" "$CLAIMS/$link" 2>/dev/null || continue
  # Another layout may have taken the claim between the test and the link.
  [ "$(readlink "$CLAIMS/$link")" = "$DIR" ] || continue
  cat > "$NET" <<NETIF
eth0 127.$link.10 127.$link.255
eth0:0 127.$link.10 127.$link.255
NETIF
  exit 0
done
echo "make-machine: no free link address under $CLAIMS" >&2
exit 1
