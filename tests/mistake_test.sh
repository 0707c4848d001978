#!/bin/sh
# A mistake of tests/mistakes.txt, natively: RUNNER is the refusing runner
# (refusing_main.cpp) built from the copy of src/main.cpp with the mistake
# NAME in it. It is run with no request refused, then with each request in
# turn and one past the last (as the page's refusal menu offers them), and
# the runs that go wrong must be those of the table's native column: a run
# goes wrong when it ends other than the program ends (0, 255 for -1, 1): the
# runner's account (3), a sanitizer's report (98), valgrind's (99), a signal,
# or no end within a minute. Standard output goes to a file of at most
# 512 KiB, which a run that never ends goes past (SIGXFSZ).
#
# usage: mistake_test.sh NAME MISTAKES LISTING [LAUNCHER...] RUNNER
set -u
name=$1 table=$2 listing=$3
shift 3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT

native=$(awk -F '\t' -v name="$name" '$1 == name { print $5 }' "$table")
[ -n "$native" ] || { echo "FAIL: $table has no native column for $name"; exit 1; }
rows=$(wc -l <"$listing")
past=$((rows + 2))
if [ "$native" = = ]; then
    native=$(awk -F '\t' -v name="$name" '$1 == name { print $4 }' "$table")
    case " $native " in *" 0 "*) native="$native $past" ;; esac
fi
[ "$native" = - ] && native=''
# N? : a run that may go either way (an optimizer may drop a free(NULL),
# which is C's to drop): left out of both sides.
maybe=$(printf '%s\n' $native | sed -n 's/?$//p')
native=$(printf '%s\n' $native | grep -v '?$' | tr '\n' ' ')
native=${native% }

wrong=''
said=''
i=0
while [ "$i" -le "$past" ]; do
    (ulimit -f 1024 && exec timeout -s KILL 60 "$@" "$i") >"$dir/out" 2>"$dir/err"
    status=$?
    case $status in
    0 | 1 | 255) ;;
    *)
        if printf '%s\n' $maybe | grep -qx "$i"; then
            i=$((i + 1))
            continue
        fi
        wrong="$wrong $i"
        said="$said
request $i refused: exit status $status; standard error: $(head -c 600 "$dir/err")"
        ;;
    esac
    i=$((i + 1))
done
wrong=${wrong# }
if [ "$wrong" != "$native" ]; then
    echo "FAIL: $name: the runs that go wrong are \"$wrong\", where $table says \"$native\" (0: none refused)$said"
    exit 1
fi
echo "$name: the runs that go wrong are \"$wrong\", as $table says$said"
