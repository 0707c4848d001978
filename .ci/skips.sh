#!/usr/bin/env bash
# Checks that the named workflows skipped the tests that .ci/skips expects
# of them on this release, and no others, as their last runs left them in
# CTest's JUnit files (build/WORKFLOW/junit-PRESET.xml, which the test
# presets write); prints each skip with the reason that the test gave.
#
# usage: bash .ci/skips.sh WORKFLOW...
set -euo pipefail

runs=()
for workflow in "$@"; do
    for file in build/"$workflow"/junit-*.xml; do
        [ -e "$file" ] && runs+=("$workflow" "$file")
    done
done
said=$(
    for ((k = 0; k < ${#runs[@]}; k += 2)); do
        awk -v workflow="${runs[k]}" '
            /<testcase / { match($0, /name="[^"]*"/); test = substr($0, RSTART + 6, RLENGTH - 7); skipped = / status="notrun"/; after = 0 }
            skipped && /^skipped: / { print workflow, test, substr($0, 10); skipped = 0 }
            skipped && after { print workflow, test, $0; skipped = 0 }
            skipped && /: Skipped$/ { after = 1 }' "${runs[k + 1]}"
    done
)
while read -r workflow test reason; do
    [ -n "$workflow" ] && echo "skipped: $workflow: $test: $reason"
done <<<"$said"
seen=$(awk 'NF { print $1, $2 }' <<<"$said" | sort -u)
want=$(sh "$(dirname "$0")/packages.sh" --skips "$@")
unexpected=$(comm -23 <(printf '%s\n' "$seen") <(printf '%s\n' "$want") | sed '/^$/d')
ran=$(comm -13 <(printf '%s\n' "$seen") <(printf '%s\n' "$want") | sed '/^$/d')
if [ -z "$unexpected$ran" ]; then
    echo "skips: each workflow skipped what .ci/skips expects of it, and nothing else"
    exit 0
fi
if [ -n "$unexpected" ]; then
    echo "skipped, where .ci/skips expects no skip:"
    printf '  %s\n' "$unexpected"
fi
if [ -n "$ran" ]; then
    echo "not skipped, where .ci/skips expects a skip:"
    printf '  %s\n' "$ran"
fi
exit 1
