#!/bin/sh
# Runs matice as a process and checks its output, its standard error and its
# exit status, byte for byte.
#
# usage: program_test.sh LISTING lf|crlf CASE COMMAND...
#   LISTING  the program's listing, with line feeds
#   lf|crlf  the line end the platform's text-mode output writes
#   COMMAND  runs the program, with any launcher first; for CASE refused and
#            refused-unwritten it runs the test build that refuses the heap
#            request numbered by its first argument; for CASE heap-limit it
#            is the program alone.
# A case that cannot run here prints "skipped: REASON" and exits 77.
set -u

listing=$1 eol=$2 case=$3
shift 3

dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
if [ "$eol" = crlf ]; then
    sed 's/$/\r/' "$listing" >"$dir/listing"
    printf 'Chyba zapisu.\r\n' >"$dir/write-error"
else
    cp "$listing" "$dir/listing"
    printf 'Chyba zapisu.\n' >"$dir/write-error"
fi
printf 'Nedostatek pameti.' >"$dir/message"
: >"$dir/nothing"

# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

# What the run wrote to FILE (out or err), beside what it should have (WANT).
compare() {
    echo "expected the $2 (-), got (+):"
    diff -u "$dir/$2" "$dir/$1" | tail -n +3 | head -n 20
    printf 'byte by byte, got:\n%s\n' "$(od -c "$dir/$1" | head -n 6)"
}

# What a status means when the program did not choose it: a checker's own
# status (the sanitize and memcheck presets set them), the refusing runner's
# (for the cases that run it), or the shell's report of a signal.
runner=no
meaning() {
    case $status in
    98) echo " (a sanitizer stopped the program: its report is in standard error)"; return 0 ;;
    99) echo " (valgrind found an error or a leak: its report is in standard error)"; return 0 ;;
    esac
    if [ "$runner" = yes ] && [ "$status" -eq 3 ]; then
        echo " (the refusing runner found the run's releases or the heap seam's guards wrong: its account is in standard error)"
        return 0
    fi
    [ "$status" -gt 128 ] && [ "$status" -lt 160 ] || return 0
    case $((status - 128)) in
    6) echo " (killed by SIGABRT: the C library or a check aborted the program)" ;;
    11) echo " (killed by SIGSEGV: the program read or wrote memory it does not own; cmake --workflow --preset sanitize names the line)" ;;
    *) echo " (killed by signal $((status - 128)))" ;;
    esac
}

# Which of this program's own promises, that C does not make, a refusal's
# run broke: a status of 255, and the message alone on standard output.
promise() {
    if [ "${1:-}" = status ]; then
        [ -z "$(meaning)" ] || return 0
        echo "; this program promises -1 after a refused request, which a POSIX shell sees as 255 (C itself gives a meaning only to 0, EXIT_SUCCESS and EXIT_FAILURE)"
    elif cmp -s "$dir/err" "$dir/message"; then
        echo "; this program promises the message on standard output, where its other output goes; C has no rule on it"
    elif [ "$(head -c 18 "$dir/out")" = "Nedostatek pameti." ]; then
        echo "; this program promises the message alone, with no line break; C has no rule on it"
    fi
}

# expect STATUS STDOUT STDERR: the last run's status and streams
expect() {
    if [ "$status" -ne "$1" ]; then
        why=''
        [ "$1" -eq 255 ] && why=$(promise status)
        fail "exit status $status$(meaning), expected $1$why; standard error: $(head -c 4000 "$dir/err")"
    fi
    if [ "$2" != - ]; then
        cmp -s "$dir/out" "$dir/$2" || fail "standard output is not the $2$([ "$2" = message ] && promise): $(compare out "$2")"
    fi
    cmp -s "$dir/err" "$dir/$3" || fail "standard error is not the $3: $(compare err "$3")"
}

case $case in
listing)
    "$@" >"$dir/out" 2>"$dir/err"
    status=$?
    expect 0 listing nothing
    ;;
arguments)
    "$@" -h --help 'two words' '' 42 >"$dir/out" 2>"$dir/err"
    status=$?
    expect 0 listing nothing
    ;;
stdin-closed)
    "$@" <&- >"$dir/out" 2>"$dir/err"
    status=$?
    expect 0 listing nothing
    ;;
stdin-unread)
    # Input the program must leave where it is: a regular file, whose offset
    # it shares with this shell, and a pipe, whose bytes stay in it.
    printf 'input the program never reads\n' >"$dir/input"
    { "$@" >"$dir/out" 2>"$dir/err"; status=$?; cat >"$dir/rest"; } <"$dir/input"
    expect 0 listing nothing
    cmp -s "$dir/input" "$dir/rest" || fail "from a file, it read standard input: left $(od -c "$dir/rest")"
    cat "$dir/input" | { "$@" >"$dir/out" 2>"$dir/err"; echo $? >"$dir/status"; cat >"$dir/rest"; }
    status=$(cat "$dir/status")
    expect 0 listing nothing
    cmp -s "$dir/input" "$dir/rest" || fail "from a pipe, it read standard input: left $(od -c "$dir/rest")"
    ;;
stdout-full)
    "$@" >/dev/full 2>"$dir/err"
    status=$?
    expect 1 - write-error
    ;;
stdout-closed)
    # Something loaded into every process, such as a preloaded library, may
    # open a file of its own that then takes the free descriptor 1.
    if sh -c 'exec >&-; exec sh -c "[ -e /proc/\$\$/fd/1 ]"' 2>/dev/null; then
        skip "with standard output closed, descriptor 1 is taken as a process starts" \
            "(LD_PRELOAD=${LD_PRELOAD:-}), so it cannot be closed for the program"
    fi
    "$@" >&- 2>"$dir/err"
    status=$?
    expect 1 - write-error
    ;;
refused)
    # Refuse request 1, 2, ... until a run refuses nothing.
    runner=yes i=1
    while :; do
        "$@" "$i" >"$dir/out" 2>"$dir/err"
        status=$?
        [ "$status" -eq 0 ] && break
        case="asked to refuse request $i"
        # Whether request i was made is known only to the runner, which says
        # so in its account (status 3).
        [ "$status" -eq 255 ] || [ -z "$(meaning)" ] ||
            fail "exit status $status$(meaning); standard error: $(head -c 4000 "$dir/err")"
        [ "$status" -eq 255 ] || [ "$i" -eq 1 ] ||
            fail "exit status $status, where a refused request ends 255$(promise status), and a run that makes fewer than $i requests refuses none and ends 0; standard error: $(head -c 4000 "$dir/err")"
        expect 255 message nothing
        [ "$i" -lt 100 ] || fail "the run never stopped asking"
        i=$((i + 1))
    done
    [ "$i" -gt 1 ] || fail "no request was refused"
    expect 0 listing nothing
    ;;
refused-unwritten)
    # The array refused, then a row: the message cannot be written either,
    # and the run says so and keeps its status.
    runner=yes
    for i in 1 3; do
        case="request $i refused, standard output full"
        "$@" "$i" >/dev/full 2>"$dir/err"
        status=$?
        expect 255 - write-error
    done
    ;;
heap-limit)
    # Raise the limit on the data segment from 4 KiB in 4 KiB steps. Below
    # some limit the loader or the C runtime cannot start the program (its own
    # message, or a crash, and nothing on standard output); then comes a band
    # where the real heap refuses the matrix; above it the program runs. The
    # sweep goes on to twice the first limit that ran, to see no refusal there.
    program=$1 kib=4 started='' refusals=0 first_run=''
    while :; do
        sh -c 'ulimit -d "$1" && exec "$2"' sh "$kib" "$program" >"$dir/out" 2>"$dir/err"
        status=$?
        case=heap-limit-${kib}KiB
        if [ "$status" -eq 0 ]; then
            expect 0 listing nothing
            first_run=${first_run:-$kib}
        elif [ "$status" -eq 255 ]; then
            [ -z "$first_run" ] || fail "refused after a run succeeded at ${first_run} KiB"
            expect 255 message nothing
            refusals=$((refusals + 1))
        elif [ -z "$started" ] && [ ! -s "$dir/out" ]; then
            : # not started: the loader's or the runtime's failure, not the program's
        else
            fail "exit status $status$(meaning), expected 0 or 255 once the program has started$(promise status); standard output: $(od -c "$dir/out" | head -n 4), standard error: $(head -c 4000 "$dir/err")"
        fi
        [ "$status" -eq 0 ] || [ "$status" -eq 255 ] && started=yes
        [ -n "$first_run" ] && [ "$kib" -ge $((first_run * 2)) ] && break
        [ "$kib" -lt 4096 ] || fail "still no successful run at $kib KiB"
        kib=$((kib + 4))
    done
    if [ "$refusals" -eq 0 ] && [ -n "${LD_PRELOAD:-}" ]; then
        skip "no limit made the heap refuse, and the limit also binds what LD_PRELOAD loads ($LD_PRELOAD)"
    fi
    [ "$refusals" -gt 0 ] || fail "no limit made the heap refuse: the program ran from ${first_run} KiB"
    echo "heap refused the matrix at $refusals limits; the program ran from ${first_run} KiB"
    ;;
*)
    fail "no such case"
    ;;
esac
