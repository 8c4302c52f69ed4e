#!/bin/sh
# Checks that the stand-in libraries and the core library's layers depend
# only downwards.
# Usage: check-layers.sh NM LAYER-FILE [CORE-INCLUDES LOWEST-FOLDER...]
# LAYER-FILE has one line per layer, the lowest first: "name|object|object...".
# A layer's objects may use what their own layer or a lower one defines, and
# anything from outside the library. A use of a higher layer fails, and so
# does a weak reference to anything the library defines: a weak reference is
# how a missing part hides as a silent no-op instead of a link error.
# With CORE-INCLUDES and the lowest layer's source folders, every file there
# (code, tests, fuzz targets) is read too: an include of a header from the
# core's include folder fails, and so does a word that names a global the
# higher layers define, in code or comment. Neither always leaves a mark in
# the objects: a header may be included for a type alone, and a test may
# define the core's global itself.
set -eu
nm=$1
layers=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

demangle() {
    if command -v c++filt >/dev/null 2>&1; then c++filt; else cat; fi
}

n=0
while IFS='|' read -r name objects; do
    [ -n "$name" ] || continue
    n=$((n + 1))
    echo "$name" >"$tmp/name.$n"
    # shellcheck disable=SC2086 # the object list is split on purpose
    set -f
    # "object: symbol type [value size]" for every global symbol
    IFS='|'
    "$nm" -A -P -g $objects >"$tmp/syms.$n"
    IFS=' '
    set +f
    awk '$3 != "U" && $3 != "w" && $3 != "v" { print $2 }' "$tmp/syms.$n" | sort -u >"$tmp/def.$n"
    awk '$3 == "U" || $3 == "w" || $3 == "v" { print $2 }' "$tmp/syms.$n" | sort -u >"$tmp/use.$n"
    awk '$3 == "w" || $3 == "v" { print $2 }' "$tmp/syms.$n" | sort -u >"$tmp/weak.$n"
done <"$layers"

if [ "$n" -eq 0 ]; then
    echo "check-layers: no layers in $layers" >&2
    exit 2
fi

# The C library's entry points that the program defines in front of it (to
# watch every thread's birth, every exit and every signal handler) are the C
# library's to every caller, whichever layer defines the wrapper: a lower
# layer's use of one reaches the same function as before.
: >"$tmp/libc"
libc=$(${CC:-cc} -print-file-name=libc.so.6 2>/dev/null)
[ -f "$libc" ] || libc=$(ldconfig -p 2>/dev/null | awk '/libc\.so\.6 / { print $NF; exit }')
if [ -n "$libc" ] && [ -f "$libc" ]; then
    "$nm" -D --defined-only "$libc" 2>/dev/null | awk '{ sub(/@.*/, "", $NF); print $NF }' | sort -u >"$tmp/libc"
fi

fail=0
: >"$tmp/below"
: >"$tmp/all"
i=1
while [ "$i" -le "$n" ]; do
    cat "$tmp/def.$i" >>"$tmp/all"
    i=$((i + 1))
done
sort -u "$tmp/all" -o "$tmp/all"

i=1
while [ "$i" -le "$n" ]; do
    cat "$tmp/def.$i" >>"$tmp/below"
    sort -u "$tmp/below" -o "$tmp/below"
    # Uses that nothing at or below this layer defines.
    comm -23 "$tmp/use.$i" "$tmp/below" >"$tmp/missing"
    j=$((i + 1))
    while [ "$j" -le "$n" ]; do
        comm -12 "$tmp/missing" "$tmp/def.$j" | comm -23 - "$tmp/libc" >"$tmp/up"
        while read -r sym; do
            [ -n "$sym" ] || continue
            who=$(awk -v s="$sym" '$2 == s && ($3 == "U" || $3 == "w" || $3 == "v") { sub(/:$/, "", $1); print $1 }' \
                "$tmp/syms.$i" | sed 's|.*/||' | sort -u | tr '\n' ' ')
            echo "layer $(cat "$tmp/name.$i") uses $(echo "$sym" | demangle) of higher layer $(cat "$tmp/name.$j") (in: $who)"
            fail=1
        done <"$tmp/up"
        j=$((j + 1))
    done
    comm -12 "$tmp/weak.$i" "$tmp/all" >"$tmp/weakin"
    while read -r sym; do
        [ -n "$sym" ] || continue
        echo "layer $(cat "$tmp/name.$i") has a weak reference to $(echo "$sym" | demangle), which the library defines"
        fail=1
    done <"$tmp/weakin"
    i=$((i + 1))
done

if [ $# -gt 0 ]; then
    includes=$1
    shift
    lowest=$(cat "$tmp/name.1")
    find "$includes" -maxdepth 1 -type f -exec basename {} \; | sort -u >"$tmp/core-headers"
    # The globals above the lowest layer: plain (unmangled) data objects.
    : >"$tmp/core-globals"
    i=2
    while [ "$i" -le "$n" ]; do
        awk '$3 ~ /^[BDGRSV]$/ && $2 !~ /^_Z/ { print $2 }' "$tmp/syms.$i" >>"$tmp/core-globals"
        i=$((i + 1))
    done
    sort -u "$tmp/core-globals" -o "$tmp/core-globals"
    for folder in "$@"; do
        find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0 |
            xargs -0 -r grep -H '^[[:space:]]*#[[:space:]]*include' |
            sed -n 's/^\([^:]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1 \2/p' >"$tmp/includes"
        while read -r file header; do
            if grep -qxF "${header##*/}" "$tmp/core-headers"; then
                echo "layer $lowest includes the core's header $header (in: ${file#"$folder"/} of $folder)"
                echo x >>"$tmp/source-fail"
            fi
        done <"$tmp/includes"
        [ -s "$tmp/core-globals" ] || continue
        find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0 |
            xargs -0 -r grep -HowF -f "$tmp/core-globals" | sort -u >"$tmp/named" || true
        while IFS=: read -r file word; do
            echo "layer $lowest names the core's global $word (in: ${file#"$folder"/} of $folder)"
            echo x >>"$tmp/source-fail"
        done <"$tmp/named"
    done
    [ ! -s "$tmp/source-fail" ] || fail=1
fi

if [ "$fail" -ne 0 ]; then
    echo "check-layers: a layer uses a higher one (move the code down, or the caller up)" >&2
    exit 1
fi
echo "check-layers: $n layers depend only downwards"
