#!/usr/bin/env bash
# Checks that LOG, the output of the named workflows, shows skipped the tests
# that .ci/skips expects of them on this release, and no others. A run's
# workflow is the build tree that CTest names before it ("Test project
# .../build/NAME").
#
# usage: bash .ci/skips.sh LOG WORKFLOW...
set -euo pipefail

log=$1
shift
seen=$(awk '/^Test project / { n = split($3, part, "/"); workflow = part[n] }
    /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/ { print workflow, $3 }' "$log" | sort -u)
want=$(sh "$(dirname "$0")/packages.sh" --skips "$@")
unexpected=$(comm -23 <(printf '%s\n' "$seen") <(printf '%s\n' "$want") | sed '/^$/d')
ran=$(comm -13 <(printf '%s\n' "$seen") <(printf '%s\n' "$want") | sed '/^$/d')
if [ -z "$unexpected$ran" ]; then
    echo "skips: each workflow skipped what .ci/skips expects of it, and nothing else"
    exit 0
fi
if [ -n "$unexpected" ]; then
    echo "skipped, where .ci/skips expects no skip (each test's reason is in the log):"
    printf '  %s\n' "$unexpected"
fi
if [ -n "$ran" ]; then
    echo "not skipped, where .ci/skips expects a skip:"
    printf '  %s\n' "$ran"
fi
exit 1
