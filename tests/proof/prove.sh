#!/bin/sh
# Proves what tests/proof/harness.c states of the program, for every run at
# once, with Frama-C's Eva or with CBMC: the program's own source is turned
# into C (std::, static_cast<T>, nullptr, the C headers' names and main's
# unnamed parameters), line for line so that a line named in C is the same
# line of the C++; compiled with the harness and the checker's adapter; and
# judged by the checker's own verdict and by the evidence that every outcome
# was reached.
#
# usage: prove.sh frama-c|cbmc SOURCE LISTING WORKDIR
# A checker that this system does not package is a skip ("skipped: REASON",
# status 77); one that it packages but that is not installed is a failure.
set -u

checker=$1 source=$2 listing=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    printf 'FAIL (proof.%s): %s\n' "$checker" "$*" >&2
    exit 1
}

skip() {
    echo "skipped: $*"
    exit 77
}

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
    debian-*) fail "this Debian packages CBMC, but it is not installed: apt-get install cbmc" ;;
    *) skip "CBMC is not installed; Debian 13 packages it (cbmc)" ;;
    esac
    ;;
*) fail "no such checker" ;;
esac

rm -rf "$work" && mkdir -p "$work" || exit 1
cp "$here/harness.c" "$here/framac.h" "$here/cbmc.h" "$work/" || exit 1
cd "$work" || exit 1

sed -e 's/std:://g' -e 's/static_cast<\([^>]*\)>/(\1)/g' -e 's/nullptr/NULL/g' \
    -e 's/^#include <c\([a-z]*\)>$/#include <\1.h>/' \
    -e 's/^int main(int, char \*\[\])$/int main(int argc, char *argv[])/' "$source" >main.c || exit 1
if grep -n -e '::' -e '_cast<' -e nullptr -e '^#include <c' -e 'main(int,' main.c >cxx.txt; then
    fail "the program uses C++ that the translation to C does not know, at src/main.cpp line $(cat cxx.txt)"
fi

rows=$(wc -l <"$listing")
# The listing, and at each of its places the number that starts there and is
# followed by a space (its digits, or 0 where none does).
awk 'BEGIN { print "static const char listing[] =" }
     { all = all $0 "\n"; gsub(/\\/, "\\\\"); gsub(/"/, "\\\""); printf "    \"%s\\n\"\n", $0 }
     END {
         print "    ;"
         n = length(all)
         for (at = 1; at <= n; at++) {
             digits[at] = 0
             if (substr(all, at, 1) ~ /[0-9]/ && (at == 1 || substr(all, at - 1, 1) !~ /[0-9]/)) {
                 d = 0
                 while (substr(all, at + d, 1) ~ /[0-9]/) d++
                 if (substr(all, at + d, 1) == " ") digits[at] = d
             }
         }
         printf "static const int numberAt[] = {"
         for (at = 1; at <= n; at++) printf "%s%d", (at > 1 ? ", " : ""), digits[at] ? substr(all, at, digits[at]) + 0 : -1
         print "};"
         printf "static const int digitsAt[] = {"
         for (at = 1; at <= n; at++) printf "%s%d", (at > 1 ? ", " : ""), digits[at]
         print "};"
     }' "$listing" >proof_listing.h || fail "could not read the listing $listing"
outcomes=$((2 * (rows + 2)))

# What outcome K is, in words: refused after 0 to ROWS granted requests, or a
# whole run; then its output written, or its write failed.
outcome() {
    k=$(($1 % (rows + 2)))
    if [ "$k" -le "$rows" ]; then what="a refusal after $k granted requests"; else what="a whole run"; fi
    if [ "$1" -ge $((rows + 2)) ]; then echo "$what, its output's write failed"; else echo "$what, its output written"; fi
}

# The property that the harness states at line N (the string of its proof_check).
property() {
    awk -v n="$1" 'NR >= n && NR < n + 4 { text = text $0 } NR == n + 3 { exit }
        END { if (match(text, /"[^"]*"\)/)) print substr(text, RSTART + 1, RLENGTH - 3) }' harness.c
}

# The checker's file:line names the same line in the source tree.
where() {
    sed -e 's|main\.c:\([0-9]*\)|src/main.cpp:\1|g' -e 's|harness\.c:\([0-9]*\)|tests/proof/harness.c:\1|g'
}

if [ "$checker" = frama-c ]; then
    # Each row its own block (mlevel), the runs kept apart at every return.
    frama-c -eva -main proof_main -eva-alloc-returns-null -eva-mlevel $((2 * rows + 8)) \
        -eva-split-return full -eva-precision 11 \
        -cpp-extra-args="-I. -DPROOF_ROWS=$rows -DPROOF_FRAMAC" harness.c >log 2>&1
    status=$?
    bad=0
    for k in $(seq 0 $((outcomes - 1))); do
        grep -q "Frama_C_show_each_reached: {$k}\$" log || {
            echo "never reached by the analysis: outcome $k, $(outcome "$k")" >&2
            bad=1
        }
    done
    summary=$(sed -n '/ANALYSIS SUMMARY/,$p' log)
    printf '%s\n' "$summary" | grep -q '0 alarms generated by the analysis' || bad=1
    printf '%s\n' "$summary" | grep -q 'No errors or warnings raised during the analysis' || bad=1
    printf '%s\n' "$summary" | grep -q 'functions analyzed (out of [0-9]*): 100% coverage' || bad=1
    # Every kind of property: none unknown, none invalid, and some proved.
    printf '%s\n' "$summary" | awk '$1 ~ /^(Assertions|Preconditions|Postconditions|Dead)$/ && $3 == "valid" {
            if ($4 != 0 || $6 != 0) bad = 1; proved += $2 }
        END { exit bad || proved == 0 }' || bad=1
    grep -q '^\[eva:alarm\]' log && bad=1
    if [ "$status" -ne 0 ] || [ "$bad" -ne 0 ]; then
        printf '%s\n' "$summary" | where >&2
        [ "$status" -eq 0 ] || tail -n 20 log | where >&2
        if grep -q '^\[eva:alarm\]' log; then
            echo "Eva's alarms, each at the line whose access or property it could not prove:" >&2
            awk '/^\[eva:alarm\]/ { alarm = 1; print; next } alarm && /^  / { print; next } { alarm = 0 }' log |
                where >&2
            for n in $(sed -n 's/^\[eva:alarm\] harness\.c:\([0-9]*\):.*/\1/p' log | sort -un); do
                echo "  the property at tests/proof/harness.c:$n: $(property "$n")" >&2
            done
        fi
        fail "Eva did not prove every property for every run (its log: $work/log)"
    fi
    printf '%s\n' "$summary" | sed -n '/alarms generated/p; /Preconditions/p'
    echo "Eva: every property holds for every run; all $outcomes outcomes reached"
    exit 0
fi

# CBMC: the properties with its memory checks, then each outcome as a goal.
run_cbmc() {
    cbmc --function proof_main -I. -DPROOF_ROWS="$rows" \
        --malloc-may-fail --malloc-fail-null --unwind $((4 * rows + 4)) "$@" harness.c
}
run_cbmc --bounds-check --pointer-check --memory-leak-check --unwinding-assertions >log 2>&1
status=$?
if [ "$status" -ne 0 ] || ! grep -q '^VERIFICATION SUCCESSFUL$' log; then
    echo "CBMC's failed properties:" >&2
    awk '/^[^ []+ function [^ ]+$/ { file = $1 }
        /: FAILURE$/ {
            if (match($0, / line [0-9]+ /)) print "  " file ":" substr($0, RSTART + 6, RLENGTH - 7) ": " substr($0, RSTART + RLENGTH)
            else print "  " $0
        }' log | where >&2
    tail -n 3 log >&2
    fail "CBMC did not prove every property for every run (its log: $work/log)"
fi
sed -n 's/^\*\* \(.* failed.*\)/\1/p' log

{
    echo 'static void proof_cover(int outcome)'
    echo '{'
    for k in $(seq 0 $((outcomes - 1))); do echo "    __CPROVER_cover(outcome == $k);"; done
    echo '}'
} >proof_outcomes.h
run_cbmc -DPROOF_COVER --cover cover >cover.log 2>&1 || fail "CBMC's cover run failed (its log: $work/cover.log)"
bad=0
for k in $(seq 0 $((outcomes - 1))); do
    grep -q "condition 'outcome == $k': SATISFIED\$" cover.log || {
        echo "never reached by any run: outcome $k, $(outcome "$k")" >&2
        bad=1
    }
done
[ "$bad" -eq 0 ] || fail "the proof would hold vacuously of what no run reaches (its log: $work/cover.log)"
echo "CBMC: every property holds for every run; all $outcomes outcomes reached"
