#!/bin/sh
# Checks the manual pages with mandoc's linter: any message at warning level
# or above fails, but for "date in the future", which speaks of the clock
# (as a test under faketime sets it) rather than of the page, and for a date
# in Czech form ("22. prosince 2026"), which mandoc cannot read and shows as
# it is, as it should.
#
# usage: manual_test.sh PAGE...
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

command -v mandoc >/dev/null 2>&1 || skip "mandoc is not installed"
messages=$(mandoc -Tlint -W warning "$@" 2>&1 | grep -v -e ': WARNING: date in the future, using it anyway: ' \
    -e ': WARNING: cannot parse date, using it verbatim: Dd [1-9][0-9]*\. [a-zúřáíě]* [0-9]*$')
[ -z "$messages" ] || fail "mandoc -Tlint:
$messages"
