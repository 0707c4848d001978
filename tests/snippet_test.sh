#!/bin/sh
# Compiles the C that README.md shows after its "<!-- snippet -->" marker,
# as C17 with every warning an error, and runs it under the sanitizers on a
# 5 x 7 matrix: the snippet is code a reader may copy.
#
# usage: snippet_test.sh README.md
set -u

dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
command -v cc >/dev/null 2>&1 || { echo "skipped: no C compiler (cc) on PATH"; exit 77; }
awk '$0 == "<!-- snippet -->" { found = 1; next }
     found && /^```c$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$1" >"$dir/snippet.c"
[ -s "$dir/snippet.c" ] || { echo "FAIL: $1 has no C block after <!-- snippet -->" >&2; exit 1; }
cat >"$dir/main.c" <<'END'
#include <stdio.h>
#include <stdlib.h>
int **rows_new(int r, int s);
void rows_free(int **m, int r);
int *block_new(int r, int s);
int main(void)
{
    int **rows = rows_new(5, 7);
    int *block = block_new(5, 7);
    if (rows == NULL || block == NULL || rows_new(-1, 7) != NULL || block_new(5, -1) != NULL)
        return 1;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 7; j++)
            if (rows[i][j] != 10 * i + j || block[i * 7 + j] != 10 * i + j)
                return 1;
    rows_free(rows, 5);
    free(block);
    puts("the snippet builds and fills both 5 x 7 matrices");
    return 0;
}
END
flags="-std=c17 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror"
# shellcheck disable=SC2086 # the flags are words
cc $flags -c "$dir/snippet.c" -o "$dir/snippet.o" || { echo "FAIL: the snippet does not compile as C17" >&2; exit 1; }
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
# shellcheck disable=SC2086
if cc $sanitize -x c /dev/null -c -o "$dir/probe.o" 2>/dev/null; then
    cc $flags $sanitize "$dir/snippet.c" "$dir/main.c" -o "$dir/run" && "$dir/run" ||
        { echo "FAIL: the snippet's matrices are not right" >&2; exit 1; }
else
    echo "the snippet compiles (no sanitizers here to run it under)"
fi
