#!/bin/sh
# Checks that the code each page shows after its "<!-- from src/main.cpp -->"
# marker stands in the source as it is shown, line for line and in one piece.
#
# usage: excerpt_test.sh SOURCE PAGE...
set -u

source=$1
shift
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
for page in "$@"; do
    awk '$0 == "<!-- from src/main.cpp -->" { found = 1; next }
         found && !inside && /^```/ { inside = 1; next }
         inside && /^```$/ { exit }
         inside { print }' "$page" >"$dir/excerpt"
    [ -s "$dir/excerpt" ] || { echo "FAIL: $page shows no code after <!-- from src/main.cpp -->" >&2; exit 1; }
    awk 'NR == FNR { want[n++] = $0; next }
         { line[m++] = $0 }
         END {
             for (at = 0; at + n <= m; at++) {
                 for (k = 0; k < n && line[at + k] == want[k]; k++)
                     ;
                 if (k == n)
                     exit 0
             }
             exit 1
         }' "$dir/excerpt" "$source" || {
        echo "FAIL: the code that $page shows from src/main.cpp is not in $source as shown:" >&2
        cat "$dir/excerpt" >&2
        exit 1
    }
done
echo "the code that each page shows from src/main.cpp is in $source"
