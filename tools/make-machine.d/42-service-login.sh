# The fixed login text the tournament service and its machines share. The
# real text is the service's and never comes into this tree: a demo or test
# machine gets a stand-in of the same form (24 lower-case letters, readable
# by its owner only), so its login replies carry a text where the service
# expects one. A machine that already has a login file keeps it; an
# operator installs the real one as the README says.
DIR=$1
LOGIN="$DIR/usr/local/share/orvel/config/service.login"
mkdir -p "$(dirname "$LOGIN")"
[ -f "$LOGIN" ] && exit 0
(umask 077 && printf '%s\n' notrealstandinlogintexts > "$LOGIN") || exit 1
chmod 0600 "$LOGIN"
