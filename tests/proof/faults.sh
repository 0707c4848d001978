#!/bin/sh
# The proof's own test: each fault below, made in a copy of the program's
# source, must fail the proof, and its failure must name what the fault
# breaks (a line of src/main.cpp or a property of tests/proof/harness.c).
#
# usage: faults.sh frama-c|cbmc SOURCE LISTING HISTORY WORKDIR
# A checker that this system does not package is a skip, as in prove.sh.
set -u

checker=$1 source=$2 listing=$3 history=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" || exit 1
failed=0

# fault NAME EDIT NAMED [NOT-NAMED]: the sed script EDIT makes the fault; the
# failure must say NAMED (or one of its alternatives, split by " | "), and
# must not say NOT-NAMED. Each is made here and proved below, all at once.
count=0
fault() {
    count=$((count + 1))
    dir=$work/$(printf '%02d-%s' "$count" "$1" | tr -c 'a-z0-9' '-')
    mkdir -p "$dir"
    printf '%s\n' "$1" >"$dir/name"
    printf '%s\n' "$3" >"$dir/named"
    printf '%s\n' "${4:-}" >"$dir/unnamed"
    sed -e "$2" "$source" >"$dir/main.cpp"
    if cmp -s "$source" "$dir/main.cpp"; then
        printf 'FAIL (proof.%s.faults): %s: the edit changes nothing in %s\n' "$checker" "$1" "$source" >&2
        rm "$dir/main.cpp"
        failed=1
    fi
}

# What the proof of the fault in DIR said, judged.
judge() {
    name=$(cat "$1/name") want=$(cat "$1/named") unwanted=$(cat "$1/unnamed") status=$(cat "$1/status")
    if [ "$status" -eq 0 ]; then
        printf 'FAIL (proof.%s.faults): %s: the proof passes\n' "$checker" "$name" >&2
        failed=1
    elif named=$(printf '%s\n' "$want" | sed 's/ | /\n/g' | grep -oF -f - "$1/said" | head -n 1)
        [ -z "$named" ]; then
        printf 'FAIL (proof.%s.faults): %s: the proof fails without saying "%s". It said:\n' "$checker" "$name" "$want" >&2
        cat "$1/said" >&2
        failed=1
    elif [ -n "$unwanted" ] && grep -qF -- "$unwanted" "$1/said"; then
        printf 'FAIL (proof.%s.faults): %s: the proof blames "%s", which the fault does not break. It said:\n' \
            "$checker" "$name" "$unwanted" >&2
        cat "$1/said" >&2
        failed=1
    else
        printf 'caught: %s: %s\n' "$name" "$named"
    fi
}

# Where the sed script EDIT leaves the line that matches TEXT (a basic
# regular expression), as the checkers name it: src/main.cpp:N.
line() {
    sed -e "$1" "$source" | grep -n -e "$2" | sed -n '1s|^\([0-9]*\):.*|src/main.cpp:\1|p' | grep . ||
        echo "src/main.cpp: no line matches $2"
}

# A count other than N, to change the shape with.
other() {
    if [ "$1" -gt 1 ]; then echo $(($1 - 1)); else echo $(($1 + 1)); fi
}
rows=$(wc -l <"$listing")
columns=$(awk 'NR == 1 { print NF }' "$listing")

# The sed script of the mistake NAME of tests/mistakes.txt, which the page's
# test makes too.
mistake() {
    awk -F '\t' -v name="$1" '$1 == name { print $2 }' "$here/../mistakes.txt"
}

# The clean-up.
fault "rows given back in descending order" \
    '/^void dealookujPamet/,/^}/s/for (int i = 0; i < r; i++)/for (int i = r - 1; i >= 0; i--)/' \
    "the program's promise: the rows are given back in the order of tests/history.txt"
fault "the array given back before the rows" "$(mistake array-freed-first)" \
    "the array is given back after every row"
fault "the message printed after the release" "$(mistake message-after-release)" \
    "the program's promise: the message is printed before the first release"
fault "nothing given back after a refused row" "$(mistake leak-on-refusal)" \
    "every block obtained is given back"
# Eva stops where the freed pointer is read to be passed (main's call: in C
# its value is indeterminate once freed), CBMC where it is followed (vypis's
# printf).
late=$(mistake read-after-release)
fault "the matrix printed after its release" "$late" \
    "$(line "$late" '^    vypis(matice, a, b);$') | $(line "$late" '^            std::printf("%d ", matice\[i\]\[j\]);$')"

# The shape.
past=$(mistake write-past-row)
fault "one int written past each row" "$past" \
    "$(line "$past" '^            matice\[i\]\[j\] = 10 \* i + j;$')"
fault "the shape changed in main" \
    "s/^    int a = $rows;\$/    int a = $(other "$rows");/; s/^    int b = $columns;\$/    int b = $(other "$columns");/" \
    "after a whole run standard output is the listing of tests/listing.txt" \
    "the whole listing is printed before the first release"
fault "a matrix of no rows refused" \
    's/if (r >= 0 && s >= 0 &&/if (r > 0 \&\& s >= 0 \&\&/' \
    "null is returned only after a refusal"
fault "the fill wrong past ten columns" \
    '/^void napln/,/^}/s/10 \* i + j;/10 * i + j % 10;/' \
    "standard output is the r x s listing, value 10 * i + j"
fault "the column count's bound left out" \
    's/static_cast<std::size_t>(s) <= static_cast<std::size_t>(-1) \/ sizeof(int))/s >= 0)/' \
    "counts that cannot be requested"

# A statement that no run reaches: every property holds of it, vacuously.
fault "a branch that no run takes" \
    's/^    int b = [0-9]*;$/&\n    if (a < 0)\n        return 2;/' \
    "not every statement reached | not reached by any run"

# The output's check.
fault "the output checked without a flush" \
    's/std::fflush(stdout) != 0 || //' \
    "a whole run returns 0 when all its output was written, 1 when some was lost"
fault "only the flush's result checked" \
    's/std::fflush(stdout) != 0 || std::ferror(stdout)/std::fflush(stdout) != 0/' \
    "a whole run returns 0 when all its output was written, 1 when some was lost"
fault "the flush's result ignored" \
    's/if (std::fflush(stdout) != 0 || std::ferror(stdout))/if (std::ferror(stdout) || (std::fflush(stdout), 0))/' \
    "a whole run returns 0 when all its output was written, 1 when some was lost"
fault "a lost output not said" \
    's/(void)std::fputs("Chyba zapisu.\\n", stderr);/;/' \
    "standard error is empty, or says Chyba zapisu. when standard output lost bytes"

# Each fault's proof, as many at once as the machine has processors (CBMC's
# prove.sh runs two parts at once, whose ends leave a processor idle that
# the next fault's takes), then each judged in turn.
jobs=$(nproc 2>/dev/null || echo 2)
for dir in "$work"/*/; do
    [ -f "$dir/main.cpp" ] && printf '%s\n' "${dir%/}"
done | xargs -P "$jobs" -I '{}' sh -c 'sh "$0" "$1" "$2/main.cpp" "$3" "$4" "$2/proof" >"$2/said" 2>&1; echo $? >"$2/status"' \
    "$here/prove.sh" "$checker" '{}' "$listing" "$history"
for dir in "$work"/*/; do
    dir=${dir%/}
    [ -f "$dir/main.cpp" ] || continue
    if [ "$(cat "$dir/status")" -eq 77 ]; then
        cat "$dir/said"
        exit 77
    fi
    judge "$dir"
done
[ "$failed" -eq 0 ] || exit 1
