#!/bin/sh
# Checks that the code each page shows after its "<!-- from src/main.cpp -->"
# marker stands in the source as it is shown, line for line and in one piece.
#
# usage: excerpt_test.sh SOURCE PAGE...
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

source=$1
shift
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
for page in "$@"; do
    marked '<!-- from src/main.cpp -->' "$page" >"$dir/excerpt"
    [ -s "$dir/excerpt" ] || fail "$page shows no code after <!-- from src/main.cpp -->"
    holds "$dir/excerpt" "$source" ||
        fail "the code that $page shows from src/main.cpp is not in $source as shown:
$(cat "$dir/excerpt")"
done
echo "the code that each page shows from src/main.cpp is in $source"
