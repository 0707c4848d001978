#!/bin/sh
# Checks the manual page with mandoc's linter: any message at warning level
# or above fails.
#
# usage: manual_test.sh PAGE
set -u

if ! command -v mandoc >/dev/null 2>&1; then
    echo "skipped: mandoc is not installed"
    exit 77
fi
messages=$(mandoc -Tlint -W warning "$1" 2>&1)
status=$?
[ -z "$messages" ] && [ "$status" -eq 0 ] && exit 0
echo "FAIL: mandoc -Tlint (status $status):" >&2
echo "$messages" >&2
exit 1
