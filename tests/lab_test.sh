#!/bin/sh
# Runs every command that a page shows after a "<!-- check -->" line, and
# checks what it says they print. The shell block after the marker runs with
# sh from the top of a copy of the source tree; a block after the marker
# "<!-- shows -->" after it (before the next check) gives lines that its
# output (standard output and error together) must show, each within one
# line and in that order, "..." standing for any text, whatever the status;
# without one, the commands must exit 0. A block after "<!-- or shows -->"
# after that gives what it may show instead (where one compiler sees a
# mistake that another leaves to the tests). Each block starts from src/main.cpp
# as committed, and build/run and build/default as the README's run and test
# lines make them; a block after
# "<!-- check, going on -->" starts where the one before it ended.
# What a page tells of the web page is its step, not a command: the page's
# own test checks it.
#
# usage: lab_test.sh TOP PAGE...
set -u

top=$1
shift
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
tree=$dir/tree
mkdir "$tree" &&
    tar -C "$top" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf - &&
    cp "$tree/src/main.cpp" "$dir/main.cpp" || exit 1

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# Whether the output said holds the lines of $1, in order.
shows() {
    awk 'function has(line, want,   part, parts, i, at) {
                     parts = split(want, part, /\.\.\./)
                     for (i = 1; i <= parts; i++) {
                         at = index(line, part[i])
                         if (!at)
                             return 0
                         line = substr(line, at + length(part[i]))
                     }
                     return 1
                 }
                 BEGIN { n = 0; k = 0 }
                 NR == FNR { want[n++] = $0; next }
                 k < n && has($0, want[k]) { k++ }
                 END { exit (k < n) }' "$1" "$dir/said"
}

# The committed src/main.cpp back, and the build trees made from it again.
restore() {
    cmp -s "$dir/main.cpp" "$tree/src/main.cpp" && return 0
    cp "$dir/main.cpp" "$tree/src/main.cpp" || exit 1
    for build in "$tree"/build/run "$tree"/build/default; do
        [ -d "$build" ] || continue
        cmake --build "$build" >"$dir/built" 2>&1 || fail "the committed program does not build again in $build: $(tail -n 20 "$dir/built")"
    done
}

# The README's run and test lines, but for their apt-get.
for preset in run default; do
    (cd "$tree" && cmake --workflow --preset $preset) >"$dir/built" 2>&1 ||
        fail "cmake --workflow --preset $preset fails in a copy of the tree: $(tail -n 30 "$dir/built")"
done

checks=0
for page in "$@"; do
    rm -f "$dir"/check.*
    # check.N.sh holds the commands of the page's Nth check, check.N.shows
    # the lines they must show, if the page says.
    awk -v out="$dir/check." '
        block != "" && /^ *```$/ { block = ""; want = ""; next }
        block != "" { line = $0; sub("^" indent, "", line); print line >block; next }
        /^ *<!-- check(, going on)? -->$/ { n++; want = "sh"; if (/going/) print "" >(out n ".on"); next }
        /^ *<!-- shows -->$/ && n && !(n in shown) { shown[n] = 1; want = "shows"; next }
        /^ *<!-- or shows -->$/ && (n in shown) && !(n in other) { other[n] = 1; want = "or"; next }
        want != "" && /^ *```/ {
            indent = $0; sub(/[^ ].*/, "", indent)
            block = out n "." want
            next
        }
        NF { want = "" }' "$top/$page"
    [ -e "$dir/check.1.sh" ] || fail "$page shows no command after <!-- check -->"
    n=1
    while [ -e "$dir/check.$n.sh" ]; do
        [ -e "$dir/check.$n.on" ] || restore
        (cd "$tree" && sh "$dir/check.$n.sh") >"$dir/said" 2>&1
        status=$?
        what="$page's command $n, $(head -n 1 "$dir/check.$n.sh")"
        if [ -e "$dir/check.$n.shows" ]; then
            shows "$dir/check.$n.shows" || { [ -e "$dir/check.$n.or" ] && shows "$dir/check.$n.or"; } ||
                fail "$what: does not show what $page says, in order:
$(cat "$dir/check.$n.shows")
It said (status $status):
$(tail -n 40 "$dir/said")"
        elif [ "$status" -ne 0 ]; then
            fail "$what: exit status $status, where $page shows no failure. It said:
$(tail -n 40 "$dir/said")"
        fi
        checks=$((checks + 1))
        n=$((n + 1))
    done
done
echo "$checks commands run, each as its page shows it, and each printed what its page says"
