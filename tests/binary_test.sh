#!/bin/sh
# Checks the structure of the built program: what it loads and how it
# writes, never how long it takes. Exit status 77 marks a check that cannot
# run here, with the reason on standard output.
#
# usage: binary_test.sh needed OBJDUMP PROGRAM LIBRARY...
#          PROGRAM loads exactly the LIBRARYs
#        binary_test.sh one-write LISTING PROGRAM [EMULATOR...]
#          the whole listing leaves in one write(2), to a file and to a pipe;
#          strace watches a native program, qemu-user's own -strace an
#          emulated one
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

case $1 in
needed)
    objdump=$2 program=$3
    shift 3
    # ELF names what it loads in NEEDED entries, PE in DLL Name lines. The
    # dynamic loader, which loads the rest, is one as well where the program
    # takes a symbol from it (32-bit ARM's glibc keeps the stack protector's
    # guard there): it is not counted.
    have=$("$objdump" -p "$program" |
        sed -n 's/^[[:space:]]*NEEDED[[:space:]]*//p; s/^[[:space:]]*DLL Name: //p' |
        grep -v -E '^ld(-linux[-a-z0-9_]*|64)?\.so\.[0-9]+$' | sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ -n "$have" ] || fail "$objdump found no libraries in $program"
    [ "$have" = "$want" ] || fail "loads: $have; expected: $want"
    ;;
one-write)
    listing=$2 program=$3
    shift 3
    dir=$(mktemp -d) || exit 1
    trap 'rm -rf "$dir"' EXIT
    # trace [EMULATOR...]: runs the program, its standard output left as it
    # is, and lists in $dir/writes the write(2) calls it made to that output
    case ${1:-} in
    '' | valgrind)
        # Under valgrind the other tests check memory; strace watches the
        # program itself.
        command -v strace >/dev/null 2>&1 || skip "strace is not installed"
        # Where tracing a process is forbidden (a container without ptrace).
        strace -qq -o /dev/null true 2>"$dir/probe" ||
            skip "strace cannot trace a process here: $(head -n 1 "$dir/probe")"
        # LeakSanitizer cannot run under ptrace; the other tests look for leaks.
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
        export ASAN_OPTIONS
        trace() {
            strace -qq -e trace=write -o "$dir/trace" "$program" || return
            grep '^write(1,' "$dir/trace" >"$dir/writes"
        }
        ;;
    qemu-*)
        # qemu prints the guest's system calls on its standard error, each
        # as "PID write(FD,ADDRESS,LENGTH) = RESULT".
        trace() {
            "$@" -strace "$program" 2>"$dir/trace" || return
            grep -E '^[0-9]+ write\(1,' "$dir/trace" >"$dir/writes"
        }
        ;;
    *)
        skip "no system call tracer for a program run under $1"
        ;;
    esac
    for sink in file pipe; do
        if [ $sink = file ]; then
            trace "$@" >"$dir/out"
            echo $? >"$dir/status"
        else
            { trace "$@"; echo $? >"$dir/status"; } | cat >"$dir/out"
        fi
        status=$(cat "$dir/status")
        [ "$status" -eq 0 ] ||
            fail "to a $sink: exit status $status under the tracer, expected 0 (program.listing tells more)"
        writes=$(wc -l <"$dir/writes")
        [ "$writes" -eq 1 ] || fail "to a $sink the listing took $writes writes: $(cat "$dir/trace")"
        cmp -s "$dir/out" "$listing" ||
            fail "to a $sink: not the listing: expected (-), got (+): $(diff -u "$listing" "$dir/out" | tail -n +3 | head -n 20)"
    done
    ;;
*)
    fail "no such check: $1"
    ;;
esac
