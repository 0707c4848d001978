#!/bin/sh
# Proves what tests/proof/harness.c states of the program, for every run at
# once, with Frama-C's Eva or with CBMC: the program's own source is turned
# into C (std::, static_cast<T>, nullptr, the C headers' names and main's
# unnamed parameters), line for line so that a line named in C is the same
# line of the C++; compiled with the harness and the checker's adapter, with
# a 64-bit size_t and (for the counts) a 32-bit one; and judged by the
# checker's own verdict and by the evidence that every outcome and every
# statement of src/main.cpp was reached.
#
# usage: prove.sh frama-c|cbmc SOURCE LISTING HISTORY WORKDIR
# HISTORY is the header of tests/history.txt's steps that the build makes.
# A checker that this system does not package is a skip ("skipped: REASON",
# status 77); one that it packages but that is not installed is a failure.
set -u

checker=$1 source=$2 listing=$3 history=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)

case=proof.$checker
# shellcheck source=tests/outcome.sh
. "$here/../outcome.sh"

# Debian 12 packages Frama-C (frama-c-base) and no CBMC; Debian 13 packages
# CBMC (cbmc) and no Frama-C.
release=$( (. /etc/os-release && echo "${ID:-}-${VERSION_ID:-}") 2>/dev/null)
case $checker in
frama-c)
    command -v frama-c >/dev/null 2>&1 || case $release in
    debian-12) fail "Debian 12 packages Frama-C, but it is not installed: apt-get install frama-c-base" ;;
    *) skip "Frama-C is not installed; Debian 12 packages it (frama-c-base), Debian 13 does not and has proof.cbmc" ;;
    esac
    ;;
cbmc)
    command -v cbmc >/dev/null 2>&1 || case $release in
    debian-12) skip "Debian 12 packages no CBMC; proof.frama-c proves the same there" ;;
    debian-*) fail "this Debian packages CBMC, but it is not installed: apt-get install cbmc gcc-multilib" ;;
    *) skip "CBMC is not installed; Debian 13 packages it (cbmc)" ;;
    esac
    # CBMC reads its C through gcc, and its 32-bit run needs 32-bit headers.
    printf '#include <stdio.h>\n' | gcc -m32 -E -x c - >/dev/null 2>&1 ||
        fail "CBMC's 32-bit run finds no 32-bit C headers: apt-get install gcc-multilib"
    ;;
*) fail "no such checker" ;;
esac

rm -rf "$work" && mkdir -p "$work" || exit 1
cp "$here/harness.c" "$here/framac.h" "$here/cbmc.h" "$here/../history.h" "$work/" || exit 1
cp "$history" "$work/history_steps.h" || exit 1
cd "$work" || exit 1

sed -e 's/std:://g' -e 's/static_cast<\([^>]*\)>/(\1)/g' -e 's/nullptr/NULL/g' \
    -e 's/^#include <c\([a-z]*\)>$/#include <\1.h>/' \
    -e 's/^int main(int, char \*\[\])$/int main(int argc, char *argv[])/' "$source" >main.c || exit 1
if grep -n -e '::' -e '_cast<' -e nullptr -e '^#include <c' -e 'main(int,' main.c >cxx.txt; then
    fail "the program uses C++ that the translation to C does not know, at src/main.cpp line $(cat cxx.txt)"
fi

rows=$(wc -l <"$listing")
# The largest shape that the functions are proved for, from 0 x 0.
most_rows=3 most_columns=11
# The listing, and at each of its places the number that starts there.
sh "$here/../listing.sh" --places "$listing" >proof_listing.h || fail "could not read the listing $listing"

# Each outcome that some part of the harness must reach, "ID what it is":
# main's run (run), the shapes (shapes), the counts (counts) or all three
# (all), with a 64-bit or a 32-bit size_t; the numbers are the harness's own
# (proof_reached).
outcomes() { # all|run|shapes|counts 64|32
    case $1 in all | run)
        for lost in 0 1; do
            for k in $(seq 0 $((rows + 1))); do
                if [ "$k" -le "$rows" ]; then what="a refusal after $k granted requests"; else what="a whole run"; fi
                if [ "$lost" = 1 ]; then what="$what, some of its output lost"; else what="$what, its output written"; fi
                echo "$((k + lost * (rows + 2))) main's run: $what"
            done
        done
    esac
    case $1 in all | shapes)
        for r in $(seq 0 "$most_rows"); do
            for s in $(seq 0 "$most_columns"); do
                for k in $(seq 0 $((r + 1))); do
                    if [ "$k" -le "$r" ]; then what="refused after $k granted requests"; else what="whole"; fi
                    echo "$((100000 + 10000 * r + 100 * s + k)) a $r x $s matrix, $what"
                done
            done
        done
    esac
    case $1 in all | counts)
        echo "200000 alookujPamet with a negative row count"
        echo "200001 alookujPamet with a negative column count"
        if [ "$2" = 32 ]; then
            echo "200002 alookujPamet with a row count whose bytes pass a 32-bit size_t"
            echo "200003 alookujPamet with a column count whose bytes pass a 32-bit size_t"
        fi
    esac
}

# The property that the harness states at line N (the string of its
# proof_check, whose pieces C joins).
property() {
    awk -v n="$1" 'NR >= n { text = text $0 } NR >= n && /"\);/ { exit }
        END { gsub(/"[ \t]*"/, "", text); if (match(text, /"[^"]*"\)/)) print substr(text, RSTART + 1, RLENGTH - 3) }' harness.c
}

# The checker's file:line names the same line in the source tree.
where() {
    sed -e 's|main\.c:\([0-9]*\)|src/main.cpp:\1|g' -e 's|harness\.c:\([0-9]*\)|tests/proof/harness.c:\1|g'
}

# The first lines of FILE, and how many more there are.
few() {
    head -n 5 "$1"
    n=$(wc -l <"$1")
    [ "$n" -le 5 ] || echo "and $((n - 5)) more like these"
}

# The functions of src/main.cpp, whose every statement some run must reach.
functions="dealookujPamet alookujPamet napln vypis matice_main"
defines="-DPROOF_ROWS=$rows -DPROOF_MOST_ROWS=$most_rows -DPROOF_MOST_COLUMNS=$most_columns"
bad=0

# Eva: the whole harness with a 64-bit size_t, then its counts part with a
# 32-bit one. Each row its own block (a fresh base at each request), the
# runs kept apart at every return.
eva() { # all|counts 64|32 LOG
    if [ "$1" = all ]; then entry=proof_main; else entry=proof_counts; fi
    if [ "$2" = 32 ]; then machdep=x86_32; else machdep=x86_64; fi
    frama-c -machdep "$machdep" -eva -main "$entry" -eva-alloc-returns-null -eva-alloc-builtin fresh \
        -eva-split-return full -eva-precision 11 -cpp-extra-args="-I. $defines -DPROOF_FRAMAC" harness.c \
        -then -metrics -metrics-eva-cover >"$3" 2>&1
    status=$?
    wrong=0
    outcomes "$1" "$2" | while read -r k what; do
        grep -q "Frama_C_show_each_reached: {$k}\$" "$3" || echo "never reached by the analysis: $what"
    done >missed
    [ -s missed ] && wrong=1
    summary=$(sed -n '/ANALYSIS SUMMARY/,/^\[metrics\]/p' "$3")
    printf '%s\n' "$summary" | grep -q '0 alarms generated by the analysis' || wrong=1
    printf '%s\n' "$summary" | grep -q 'No errors or warnings raised during the analysis' || wrong=1
    # Every kind of property: none unknown, none invalid, and some proved.
    printf '%s\n' "$summary" | awk '$1 ~ /^(Assertions|Preconditions|Postconditions|Dead)$/ && $3 == "valid" {
            if ($4 != 0 || $6 != 0) bad = 1; proved += $2 }
        END { exit bad || proved == 0 }' || wrong=1
    grep -q '^\[eva:alarm\]' "$3" && wrong=1
    if [ "$1" = all ]; then
        for f in $functions; do
            grep -q "^  $f: \([0-9]*\) stmts out of \1 (100.0%)\$" "$3" ||
                echo "not every statement reached: $(grep "^  $f: " "$3" | sed 's/^ *//')"
        done >unreached
        [ -s unreached ] && wrong=1
    fi
    if [ "$status" -ne 0 ] || [ "$wrong" -ne 0 ]; then
        echo "Eva, $2-bit size_t:" >&2
        printf '%s\n' "$summary" | sed '/^\[metrics\]/d' | where >&2
        [ "$status" -eq 0 ] || tail -n 20 "$3" | where >&2
        if grep -q '^\[eva:alarm\]' "$3"; then
            echo "Eva's alarms, each at the line whose access or property it could not prove:" >&2
            awk '/^\[eva:alarm\]/ { alarm = 1; print; next } alarm && /^  / { print; next } { alarm = 0 }' "$3" |
                sort -u | where >&2
            for n in $(sed -n 's/^\[eva:alarm\] harness\.c:\([0-9]*\):.*/\1/p' "$3" | sort -un); do
                echo "  the property at tests/proof/harness.c:$n: $(property "$n")" >&2
            done
        fi
        few missed >&2
        [ "$1" = all ] && sed 's/matice_main/main/' unreached >&2
        bad=1
        return
    fi
    covered=
    if [ "$1" = all ]; then
        covered=$(for f in $functions; do sed -n "s/^  $f: \([0-9]*\) stmts out of .*/\1/p" "$3"; done |
            awk '{ n += $1 } END { print n }')
        covered="; all $covered statements of src/main.cpp reached"
    fi
    echo "Eva, $2-bit size_t: every property holds for every run; all $(outcomes "$1" "$2" | wc -l) outcomes reached$covered"
}

if [ "$checker" = frama-c ]; then
    eva all 64 log
    eva counts 32 log32
    [ "$bad" -eq 0 ] || fail "Eva did not prove every property for every run (its logs: $work/log, $work/log32)"
    exit 0
fi

# Each loop unwound as far as the largest run needs and no further: CBMC
# unrolls a loop whose bound it cannot tell that many times, and its
# unwinding assertions fail if a run could go on. (Loops not named here,
# such as one a change adds, have the --unwind bound.)
columns=$(awk '{ n = NF > n ? NF : n } END { print n }' "$listing")
big=$((most_columns > columns ? most_columns : columns))
tall=$((most_rows > rows ? most_rows : rows))
unwind="napln.0:$((big + 2)),napln.1:$((tall + 2)),vypis.0:$((big + 2)),vypis.1:$((tall + 2))"
unwind="$unwind,alookujPamet.0:$((tall + 2)),dealookujPamet.0:$((tall + 2))"
unwind="$unwind,clear.0:$((tall + 2)),proof_free.0:$((tall + 2)),ended.0:$((tall + 2))"

# CBMC, one part of the harness at a time, two at once: the properties
# with its memory checks, then each outcome as a goal of a cover run; for
# main's run also each block of src/main.cpp's statements as a goal (main's
# run alone reaches them all: the refusal of counts has the same statements
# as that of the array). Each part writes its verdict to PART-WIDTH.said and
# its failure to PART-WIDTH.failed.
run_cbmc() { # run|shapes|counts 64|32 OPTION...
    entry=proof_$1
    if [ "$2" = 32 ]; then width=--32; else width=--64; fi
    # The counts part never enters the loops: one pass shows it.
    if [ "$1" = counts ]; then loops=alookujPamet.0:1,dealookujPamet.0:1; else loops=$unwind; fi
    shift 2
    cbmc "$width" --function "$entry" -I. $defines --malloc-may-fail \
        --malloc-fail-null --unwind 20 --unwindset "$loops" "$@" harness.c
}
cbmc_part() { # run|shapes|counts 64|32
    name=$1-$2
    mkdir -p "$name" && cp harness.c framac.h cbmc.h history.h history_steps.h proof_listing.h main.c "$name/" && cd "$name" || return 1
    run_cbmc "$1" "$2" --bounds-check --pointer-check --memory-leak-check --unwinding-assertions >log 2>&1
    status=$?
    if [ "$status" -ne 0 ] || ! grep -q '^VERIFICATION SUCCESSFUL$' log; then
        echo "CBMC, $1, $2-bit size_t: the failed properties:"
        awk '/^[^ []+ function [^ ]+$/ { file = $1 }
            /: FAILURE$/ {
                if (match($0, / line [0-9]+ /)) print "  " file ":" substr($0, RSTART + 6, RLENGTH - 7) ": " substr($0, RSTART + RLENGTH)
                else print "  " $0
            }' log | where
        tail -n 3 log
        return 1
    fi
    {
        echo 'static void proof_cover(int outcome)'
        echo '{'
        outcomes "$1" "$2" | while read -r k _; do echo "    __CPROVER_cover(outcome == $k);"; done
        echo '}'
    } >proof_outcomes.h
    run_cbmc "$1" "$2" -DPROOF_COVER --cover cover >cover.log 2>&1 || {
        echo "CBMC, $1, $2-bit size_t: its cover run failed (its log: $work/$name/cover.log)"
        return 1
    }
    outcomes "$1" "$2" | while read -r k what; do
        grep -q "condition 'outcome == $k': SATISFIED\$" cover.log || echo "never reached by any run: $what"
    done >missed
    covered=
    if [ "$1" = run ]; then
        run_cbmc run "$2" --cover location >lines.log 2>&1 || {
            echo "CBMC, $1, $2-bit size_t: its run over the statements failed (its log: $work/$name/lines.log)"
            return 1
        }
        for f in $functions; do
            grep "^\[$f\.coverage\.[0-9]*\] file main\.c " lines.log | grep -v ': SATISFIED$'
        done | sed 's/^/not reached by any run: /' | where >>missed
        covered=$(for f in $functions; do grep -c "^\[$f\.coverage\.[0-9]*\] file main\.c .*: SATISFIED\$" lines.log; done |
            awk '{ n += $1 } END { print n }')
        [ "$covered" -gt 0 ] || echo "CBMC's run over the statements names none of src/main.cpp's" >>missed
        covered="; all $covered blocks of src/main.cpp's statements reached"
    fi
    if [ -s missed ]; then
        few missed
        return 1
    fi
    sed -n 's/^\*\* \(.* failed.*\)/CBMC, '"$1, $2"'-bit size_t: \1/p' log
    echo "CBMC, $1, $2-bit size_t: every property holds for every run; all $(outcomes "$1" "$2" | wc -l) outcomes reached$covered"
}
part() { # PART WIDTH: cbmc_part, its verdict kept
    (cbmc_part "$1" "$2" >"$1-$2.said" 2>&1) || : >"$1-$2.failed"
}
(part run 64; part counts 64) &
(part shapes 64; part counts 32) &
wait
for name in run-64 shapes-64 counts-64 counts-32; do
    if [ -e "$name.failed" ]; then cat "$name.said" >&2; else cat "$name.said"; fi
done
if ls ./*.failed >/dev/null 2>&1; then
    fail "CBMC did not prove every property for every run, or the proof would hold of what no run reaches (its logs: $work/*/)"
fi
