#!/bin/sh
# Lays out a test machine in ROOT as a copy of the build's template machine.
#   copy-test-machine.sh ROOT SOURCE_DIR BINARY_DIR
# Laying out a machine runs every content generator, a minute and more on a
# loaded host; the tests of one build share one machine laid out by
# tools/make-machine, made again when its steps, the generators or the
# sample modules, the operator plug-ins or their layouts change. Each copy gets a link of its own.
set -e
ROOT=$1
SRC=$2
BUILD=$3
T=$BUILD/test-machine
inputs() {
  ls -lL --time-style=+%s "$SRC/tools/make-machine" "$SRC/tools/make-machine.d" "$SRC"/tools/make-machine.d/* \
    "$BUILD/bin/fontgen" "$BUILD/bin/make-coredata" "$BUILD/bin/make-menuart" "$BUILD/bin/make-advertsample" \
    "$BUILD/bin/make-helptexts" "$BUILD/bin/make-layoutart" "$BUILD/bin/make-operatorart" \
    "$BUILD/lib/demo.so" "$BUILD/lib/idle.so" "$BUILD/lib/melvex.so" "$BUILD/lib/backroom.so" "$BUILD/lib/quickop.so" 2>&1
  ls -lLR --time-style=+%s "$SRC/backroom/layouts" 2>&1
}
stamp=$(inputs | md5sum)
# One layout at a time; the others wait for it and copy.
exec 9>"$T.lock"
flock 9
if [ "$(cat "$T.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$T" "$T.stamp"
  "$SRC/tools/make-machine" "$T" "$BUILD/bin" >/dev/null
  echo "$stamp" > "$T.stamp"
fi
cp -a "$T/." "$ROOT/"
exec 9>&-
rm -f "$ROOT/var/config/netif.cfg"
sh "$SRC/tools/make-machine.d/05-link.sh" "$ROOT"
