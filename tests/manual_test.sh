#!/bin/sh
# Checks the manual pages with mandoc's linter: any message at warning level
# or above fails, but for "date in the future", which speaks of the clock
# (as a test under faketime sets it) rather than of the page.
#
# usage: manual_test.sh PAGE...
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

command -v mandoc >/dev/null 2>&1 || skip "mandoc is not installed"
messages=$(mandoc -Tlint -W warning "$@" 2>&1 | grep -v ': WARNING: date in the future, using it anyway: ')
[ -z "$messages" ] || fail "mandoc -Tlint:
$messages"
