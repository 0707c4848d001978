#!/bin/sh
# Compiles the C that a page shows after its "<!-- snippet -->" marker,
# as C17 with every warning an error, and runs it under the sanitizers on
# the listing's shape: the snippet is code a reader may copy.
#
# usage: snippet_test.sh PAGE.md LISTING
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
command -v cc >/dev/null 2>&1 || skip "no C compiler (cc) on PATH"
marked '<!-- snippet -->' "$1" >"$dir/snippet.c"
[ -s "$dir/snippet.c" ] || fail "$1 has no C block after <!-- snippet -->"
cat >"$dir/main.c" <<'END'
#include <stdio.h>
#include <stdlib.h>
int **rows_new(int r, int s);
void rows_free(int **m, int r);
int *block_new(int r, int s);
int main(void)
{
    int **rows = rows_new(R, S);
    int *block = block_new(R, S);
    int right = rows != NULL && block != NULL && rows_new(-1, 7) == NULL && block_new(5, -1) == NULL;
    for (int i = 0; right && i < R; i++)
        for (int j = 0; j < S; j++)
            right = right && rows[i][j] == 10 * i + j && block[i * S + j] == 10 * i + j;
    if (rows != NULL)
        rows_free(rows, R);
    free(block);
    if (!right)
        return 1;
    printf("the snippet builds and fills both %d x %d matrices\n", R, S);
    return 0;
}
END
shape="-DR=$(wc -l <"$2") -DS=$(awk 'NR == 1 { print NF }' "$2")"
flags="-std=c17 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror"
# shellcheck disable=SC2086 # the flags are words
cc $flags -c "$dir/snippet.c" -o "$dir/snippet.o" || fail "the snippet does not compile as C17"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
# shellcheck disable=SC2086
if cc $sanitize -x c /dev/null -c -o "$dir/probe.o" 2>/dev/null; then
    # shellcheck disable=SC2086
    cc $flags $shape $sanitize "$dir/snippet.c" "$dir/main.c" -o "$dir/run" ||
        fail "the snippet does not link with the sanitizers"
    # A library that the environment preloads (libfaketime, say) comes before
    # AddressSanitizer's runtime, which then must not insist on coming first.
    ASAN_OPTIONS=verify_asan_link_order=0:exitcode=98 UBSAN_OPTIONS=print_stacktrace=1:exitcode=98 "$dir/run"
    status=$?
    case $status in
    0) ;;
    1) fail "the snippet's matrices are not right (or a negative count was not refused)" ;;
    98) fail "a sanitizer stopped the snippet: its report is above" ;;
    *) fail "the snippet's test program ended with status $status" ;;
    esac
else
    echo "the snippet compiles (no sanitizers here to run it under)"
fi
