#!/bin/sh
# Counts the instructions of one whole run (valgrind's callgrind, standard
# output on /dev/null) of the release program, hardened as the presets build
# it and without the hardening, beside two C programs that bound it: one
# that only writes the listing, and the same job in plain C. Writes the
# counts to bench/instructions.json, which bench/report.sh puts on
# bench/README.md. Counts, not times: the same binary gives the same count
# however busy the machine is.
#
# usage: bench/instructions.sh   (needs valgrind, gcc and jq)
set -eu
cd "$(dirname "$0")/.."

dir=build/instructions
rm -rf "$dir"
mkdir -p "$dir"
cmake --preset run -B "$dir/hardened" >/dev/null
cmake --preset run -B "$dir/unhardened" -D MATICE_HARDEN=OFF >/dev/null
cmake --build "$dir/hardened" >/dev/null
cmake --build "$dir/unhardened" >/dev/null
sh tests/listing.sh tests/listing.txt >"$dir/listing.h"
gcc -O3 -I"$dir" -o "$dir/floor" bench/floor.c
gcc -O3 -I"$dir" -o "$dir/plain" bench/plain.c

count() { # PROGRAM: its instruction count
    valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" "$1" >/dev/null 2>"$dir/valgrind.log"
    sed -n 's/^summary: //p' "$dir/callgrind.out"
}
{
    printf '{\n  "valgrind": "%s",\n  "compiler": "%s",\n  "programs": [\n' \
        "$(valgrind --version)" "$(gcc --version | head -n 1)"
    printf '    {"name": "floor", "what": "a C program that only writes the listing", "instructions": %s},\n' \
        "$(count "$dir/floor")"
    printf '    {"name": "plain", "what": "the same job written in plain C (gcc -O3)", "instructions": %s},\n' \
        "$(count "$dir/plain")"
    printf '    {"name": "unhardened", "what": "matice, release build without the hardening", "instructions": %s},\n' \
        "$(count "$dir/unhardened/matice")"
    printf '    {"name": "hardened", "what": "matice, release build as the presets make it", "instructions": %s}\n' \
        "$(count "$dir/hardened/matice")"
    printf '  ]\n}\n'
} | jq . >bench/instructions.json
cat bench/instructions.json
