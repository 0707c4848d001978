#!/bin/sh
# Checks what the pages say of the program against the program itself.
#
# usage: doc_test.sh shape TOP
#          every page that gives the matrix's shape or the listing gives
#          tests/listing.txt's
#        doc_test.sh screenshot TOP
#          each line of src/main.cpp that README.md's description of the
#          screenshot names by its number is the line that it says, in the
#          function that it says, and the counts it gives are the listing's
#        doc_test.sh tests TOP CTEST BUILD...
#          tests/README.md's table names every test that the build trees
#          BUILD list (ctest -N), and no test of theirs that none lists
#        doc_test.sh sanitizer TOP CXX
#          README.md's AddressSanitizer excerpt is what the sanitizer reports
#          of the mistake that it describes, built here with CXX
set -u

case=doc.$1 top=$2
[ "$1" = tests ] && case=lint.tests
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
listing=$top/tests/listing.txt source=$top/src/main.cpp readme=$top/README.md
rows=$(wc -l <"$listing")
columns=$(awk 'NR == 1 { print NF }' "$listing")

# says FILE TEXT: FILE holds TEXT (on one line).
says() {
    grep -qF -- "$2" "$1" || fail "$1 does not say \"$2\", which the listing's $rows x $columns shape gives: say it there"
}

# N in words, as the pages write a count.
words() {
    echo "$1" | awk '{ split("one two three four five six seven eight nine ten eleven twelve", w, " ")
        print ($1 >= 1 && $1 <= 12) ? w[$1] : $1 }'
}

# shows FILE [END]: FILE shows the listing's lines one after another, each
# followed by END (the manual page's "\&").
shows() {
    sed "s/\$/${2:-}/" "$listing" >"$dir/want"
    holds "$dir/want" "$1" || fail "$1 does not show the listing of $listing as it is"
}

# The source's line N.
at() {
    sed -n "$1p" "$source"
}

# Whether the source's line N is inside function F's body.
within() {
    awk -v n="$1" -v f="$2" '$0 ~ "^[a-z].*[ *]" f "\\(" { inside = 1 } inside && NR == n { found = 1 } /^}/ { inside = 0 }
        END { exit !found }' "$source"
}

case $1 in
shape)
    says "$source" "builds a $rows x $columns integer matrix"
    says "$top/cmake/packaging.cmake" "allocates a $rows x $columns matrix"
    says "$top/man/matice.1.in" "a matrix of $rows rows and $columns columns"
    says "$top/man/matice.1.in" "one block of $rows row pointers"
    says "$top/man/matice.1.in" "holds the $columns values of its row"
    shows "$top/man/matice.1.in" '\\\&'
    says "$readme" "a matrix of $rows rows and $columns columns"
    says "$readme" "prints these $(words "$rows") lines"
    says "$readme" "asks the heap $(words $((rows + 1))) times: first for the array of $rows pointers"
    says "$readme" "($((8 * rows)) bytes where a pointer is 8 bytes, $((4 * rows)) where it is 4)"
    says "$readme" "of $columns ints ($((4 * columns)) bytes where an int is 4)"
    says "$readme" "block of request 2 (malloc, $((4 * columns)) bytes asked for"
    shows "$readme"
    # The layout's rows hold the listing's values.
    sed -n 's/^ | \[[0-9]*\] | ---> |\(.*\)|   row [0-9]* (request [0-9]*)$/\1/p' "$readme" |
        sed 's/ *| */ /g; s/^ *//' >"$dir/layout"
    cmp -s "$dir/layout" "$listing" ||
        fail "README.md's memory layout does not hold the listing's rows: $(diff "$listing" "$dir/layout" | head -n 8)"
    says "$top/tests/README.md" "the $rows x $columns listing"
    says "$top/tests/README.md" "a $rows x $columns run"
    says "$top/bench/README.md" "from the program's $rows x $columns"
    echo "every page gives the listing's $rows x $columns shape"
    ;;
screenshot)
    said=$(sed -n 's/^!\[\(.*\)\](web\/screenshot.png)$/\1/p' "$readme")
    [ -n "$said" ] || fail "README.md describes no screenshot"
    printf '%s\n' "$said" | grep -o 'line [0-9]*, [^;]*;' | sed 's/^line \([0-9]*\), \(.*\), marked in the source;$/\1 \2/' |
        while read -r n code; do
            at "$n" | grep -qF -- "$code" ||
                fail "README.md's screenshot marks line $n as $code, but src/main.cpp's line $n is: $(at "$n")"
        done || exit 1
    printf '%s\n' "$said" | grep -o 'line [0-9]*: [a-zA-Z_]* calls [a-zA-Z_]*(' | tr -d '(:' |
        while read -r _ n caller _ callee; do
            within "$n" "$caller" && at "$n" | grep -qF -- "$callee(" ||
                fail "README.md's screenshot has $caller call $callee at line $n, but src/main.cpp's line $n is: $(at "$n")"
        done || exit 1
    printf '%s\n' "$said" | grep -o '[a-zA-Z_]* at line [0-9]*' |
        while read -r function _ _ n; do
            within "$n" "$function" || fail "README.md's screenshot has $function at line $n, which is not in $function: $(at "$n")"
        done || exit 1
    for counts in "a = $rows, b = $columns" "r = $rows, s = $columns"; do
        printf '%s\n' "$said" | grep -qF -- "$counts" || fail "README.md's screenshot does not give the listing's shape as $counts"
    done
    echo "each line that README.md's screenshot names is in src/main.cpp as it says"
    ;;
tests)
    ctest=$3
    shift 3
    # The table's test column: each name with a dot, "Heap.*" for a family.
    awk -F ' [|] ' '/^[|] / { print $2 }' "$top/tests/README.md" | grep -o '`[A-Za-z]*\.[-A-Za-z.*]*`' |
        tr -d '`' | sort -u >"$dir/table"
    for build in "$@"; do
        "$ctest" --test-dir "$build" -N >"$dir/said" 2>&1 || fail "ctest -N in $build: $(cat "$dir/said")"
        sed -n 's/^ *Test *#[0-9]*: //p' "$dir/said"
    done | sort -u >"$dir/listed"
    [ -s "$dir/listed" ] || fail "ctest -N lists no test in $*"
    # A family that a build has as one test (WASI's Heap) has its row as
    # FAMILY.*, and so does one made a test for each line of a table
    # (mistake.NAME, of tests/mistakes.txt).
    while read -r test; do
        case $test in mistake.*) test=mistake ;; esac
        grep -qxF -e "$test" -e "$test.*" "$dir/table" || fail "tests/README.md's table has no row for $test: add one"
    done <"$dir/listed"
    sed 's/\..*//' "$dir/listed" | sort -u >"$dir/families"
    while read -r test; do
        case $test in *'*') continue ;; esac
        grep -qxF "${test%%.*}" "$dir/families" || continue
        grep -qxF "$test" "$dir/listed" ||
            fail "tests/README.md's table names $test, which no build tree here has (ctest -N in $*)"
    done <"$dir/table"
    echo "tests/README.md's table names each of the $(wc -l <"$dir/listed") tests of $*, and no other of their kinds"
    ;;
sanitizer)
    cxx=$3
    # The mistake as README.md's "Read after the release" makes it: the
    # mistake of that name in tests/mistakes.txt.
    edit=$(awk -F '\t' '$1 == "read-after-release" { print $2 }' "$top/tests/mistakes.txt")
    [ -n "$edit" ] || fail "tests/mistakes.txt has no read-after-release"
    sed -e "$edit" "$source" >"$dir/main.cpp"
    "$cxx" -std=c++17 -g -O0 -fsanitize=address -o "$dir/program" "$dir/main.cpp" 2>"$dir/said" ||
        skip "$cxx cannot build with AddressSanitizer here: $(head -n 3 "$dir/said")"
    ASAN_OPTIONS=verify_asan_link_order=0 "$dir/program" >/dev/null 2>"$dir/report" &&
        fail "the program read after its release, and AddressSanitizer said nothing"
    # The excerpt's frames, and the report's, as "FUNCTION FILE:LINE".
    frames() {
        sed -En 's/^ *(#[0-9]+) .* in ([A-Za-z_]+)(\([^)]*\))? [^ ]*main\.cpp:([0-9]+).*/\1 \2 \4/p' "$1"
    }
    frames "$readme" >"$dir/shown"
    [ -s "$dir/shown" ] || fail "README.md shows no frame of AddressSanitizer's report"
    frames "$dir/report" | head -n "$(wc -l <"$dir/shown")" >"$dir/reported"
    grep -q 'ERROR: AddressSanitizer: heap-use-after-free' "$dir/report" ||
        fail "AddressSanitizer reported no heap-use-after-free: $(head -n 5 "$dir/report")"
    cmp -s "$dir/shown" "$dir/reported" ||
        fail "README.md's AddressSanitizer excerpt is not what it reports: shown (-), reported (+): $(diff "$dir/shown" "$dir/reported")"
    echo "README.md's AddressSanitizer excerpt is what it reports: $(tr '\n' ';' <"$dir/reported")"
    ;;
*)
    fail "no such check"
    ;;
esac
