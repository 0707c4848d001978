#!/bin/sh
# Checks the structure of the built program: what it loads and how it
# writes, never how long it takes. Exit status 77 marks a check that cannot
# run here, with the reason on standard output.
#
# usage: binary_test.sh needed SKIP-REASON OBJDUMP PROGRAM LIBRARY...
#          PROGRAM loads exactly the LIBRARYs (an empty SKIP-REASON runs it)
#        binary_test.sh one-write PROGRAM
#          the whole listing leaves in one write(2), to a file and to a pipe
#        binary_test.sh skip REASON
set -u

skip() {
    echo "skipped: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

case $1 in
needed)
    [ -z "$2" ] || skip "$2"
    objdump=$3 program=$4
    shift 4
    # ELF names what it loads in NEEDED entries, PE in DLL Name lines.
    have=$("$objdump" -p "$program" |
        sed -n 's/^[[:space:]]*NEEDED[[:space:]]*//p; s/^[[:space:]]*DLL Name: //p' |
        sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ -n "$have" ] || fail "$objdump found no libraries in $program"
    [ "$have" = "$want" ] || fail "loads: $have; expected: $want"
    ;;
one-write)
    program=$2
    command -v strace >/dev/null 2>&1 || skip "strace is not installed"
    dir=$(mktemp -d) || exit 1
    trap 'rm -rf "$dir"' EXIT
    # LeakSanitizer cannot run under ptrace; the other tests look for leaks.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    export ASAN_OPTIONS
    for sink in file pipe; do
        if [ $sink = file ]; then
            strace -qq -e trace=write -o "$dir/trace" "$program" >"$dir/out" || fail "$sink: run failed"
        else
            strace -qq -e trace=write -o "$dir/trace" "$program" | cat >"$dir/out" || fail "$sink: run failed"
        fi
        writes=$(grep -c '^write(1,' "$dir/trace")
        [ "$writes" -eq 1 ] || fail "to a $sink the listing took $writes writes: $(cat "$dir/trace")"
        [ "$(wc -c <"$dir/out")" -eq 103 ] || fail "to a $sink: $(wc -c <"$dir/out") bytes, expected 103"
    done
    ;;
skip)
    skip "$2"
    ;;
*)
    fail "no such check: $1"
    ;;
esac
