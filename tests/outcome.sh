# shellcheck shell=sh
# The shell tests' two ends other than success, as CTest reads them, for a
# script to source: fail says "FAIL (CASE): WHY" on standard error and exits
# 1, CASE being what $case holds; skip says "skipped: REASON" and exits 77.

# shellcheck disable=SC2154 # case is the sourcing script's
fail() {
    printf 'FAIL (%s): %s\n' "$case" "$*" >&2
    exit 1
}

skip() {
    echo "skipped: $*"
    exit 77
}
