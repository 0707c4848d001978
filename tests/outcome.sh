# shellcheck shell=sh
# What the shell tests share, for a script to source. Their two ends other
# than success, as CTest reads them: fail says "FAIL (CASE): WHY" on
# standard error (or "FAIL: WHY" where $case is empty) and exits 1, CASE
# being what $case holds; skip says "skipped: REASON" and exits 77. And
# marked, the block that a page shows after a marker line.

fail() {
    if [ -n "${case:-}" ]; then
        printf 'FAIL (%s): %s\n' "$case" "$*" >&2
    else
        printf 'FAIL: %s\n' "$*" >&2
    fi
    exit 1
}

skip() {
    echo "skipped: $*"
    exit 77
}

# marked MARKER PAGE: the lines of the first fenced block (```) after the
# line MARKER of PAGE.
marked() {
    awk -v marker="$1" '$0 == marker { found = 1; next }
        found && !inside && /^```/ { inside = 1; next }
        inside && /^```$/ { exit }
        inside { print }' "$2"
}

# holds PART WHOLE: whether the lines of the file PART stand in the file
# WHOLE one after another, as they are.
holds() {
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
        }' "$1" "$2"
}
