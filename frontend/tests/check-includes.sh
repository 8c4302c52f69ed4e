#!/bin/sh
# Checks that each area of the front end includes only its own headers and
# those of the areas it sees.
# Usage: check-includes.sh ROOT AREA-FILE
# AREA-FILE has one line per area: "name|folder,folder...|seen,seen...",
# folders relative to ROOT; two areas never share a folder, though one may
# lie within another's parent (screens/mainmenu, screens/gamemenu). Every header of ROOT's area folders belongs to
# its area (header names are unique across the front end); a file of an area
# (its tests/ folders aside: a test links every layer) that includes a header
# of an area it does not see fails. Headers from elsewhere (the core, the
# tournament client, the system) are not the front end's to check.
set -eu
root=$1
areas=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# "header area" for every front-end header.
: >"$tmp/owners"
while IFS='|' read -r name folders sees; do
    [ -n "$name" ] || continue
    for folder in $(echo "$folders" | tr ',' ' '); do
        [ -d "$root/$folder" ] || { echo "check-includes: no folder $folder" >&2; exit 2; }
        find "$root/$folder" -type d -name tests -prune -o -type f -name '*.h' -printf "%f $name\n" >>"$tmp/owners"
    done
done <"$areas"

fail=0
while IFS='|' read -r name folders sees; do
    [ -n "$name" ] || continue
    allowed=" $name "
    # An area sees the areas whose folders it names, and those within them
    # (seeing screens/ sees every screens/<area>/).
    for seen in $(echo "$sees" | tr ',' ' '); do
        while IFS='|' read -r other ofolders _; do
            for f in $(echo "$ofolders" | tr ',' ' '); do
                case "$f" in
                "$seen" | "$seen"/*) allowed="$allowed$other " ;;
                esac
            done
        done <"$areas"
    done
    for folder in $(echo "$folders" | tr ',' ' '); do
        find "$root/$folder" -type d -name tests -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
            xargs -r grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
            sed -n 's/^\([^:]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1 \2/p' >"$tmp/includes"
        # "file header owner" for every include of a front-end header.
        awk 'NR == FNR { owner[$1] = $2; next }
             { n = split($2, p, "/"); h = p[n]; if (h in owner) print $1, $2, owner[h] }' \
            "$tmp/owners" "$tmp/includes" >"$tmp/owned"
        while read -r file header owner; do
            case "$allowed" in
            *" $owner "*) ;;
            *)
                echo "area $name includes $header of area $owner (in: ${file#"$root"/})"
                fail=1
                ;;
            esac
        done <"$tmp/owned"
    done
done <"$areas"

if [ "$fail" -ne 0 ]; then
    echo "check-includes: an area includes a header it does not see (move the code down, or the caller up)" >&2
    exit 1
fi
echo "check-includes: every area includes only what it sees"
