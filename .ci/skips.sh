#!/usr/bin/env bash
# Checks that the named test presets skipped the tests that .ci/skips
# expects of them on this release, and no others, as their last runs left
# them in CTest's JUnit files (build/TREE/junit-PRESET.xml, which each test
# preset writes); prints each skip with the reason that the test gave.
#
# usage: bash .ci/skips.sh PRESET...
set -euo pipefail

said=$(
    for preset in "$@"; do
        for file in build/*/junit-"$preset".xml; do
            [ -e "$file" ] || continue
            # A test's output starts on the line of its <system-out>, in
            # XML's escapes.
            awk -v preset="$preset" '
                /<testcase / { match($0, /name="[^"]*"/); test = substr($0, RSTART + 6, RLENGTH - 7); skipped = / status="notrun"/; after = 0; next }
                { line = $0; sub(/^[[:space:]]*<system-out>/, "", line)
                  gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line); gsub(/&quot;/, "\"", line); gsub(/&apos;/, "\047", line); gsub(/&amp;/, "\\&", line) }
                skipped && line ~ /^skipped: / { print preset, test, substr(line, 10); skipped = 0 }
                skipped && after { print preset, test, line; skipped = 0 }
                skipped && line ~ /: Skipped$/ { after = 1 }' "$file"
        done
    done
)
while read -r preset test reason; do
    [ -n "$preset" ] && echo "skipped: $preset: $test: $reason"
done <<<"$said"
seen=$(awk 'NF { print $1, $2 }' <<<"$said" | sort -u)
want=$(sh "$(dirname "$0")/packages.sh" --skips "$@")
unexpected=$(comm -23 <(printf '%s\n' "$seen") <(printf '%s\n' "$want") | sed '/^$/d; s/^/  /')
ran=$(comm -13 <(printf '%s\n' "$seen") <(printf '%s\n' "$want") | sed '/^$/d; s/^/  /')
if [ -z "$unexpected$ran" ]; then
    echo "skips: each test preset skipped what .ci/skips expects of it, and nothing else"
    exit 0
fi
if [ -n "$unexpected" ]; then
    echo "skipped, where .ci/skips expects no skip:"
    echo "$unexpected"
fi
if [ -n "$ran" ]; then
    echo "not skipped, where .ci/skips expects a skip:"
    echo "$ran"
fi
exit 1
