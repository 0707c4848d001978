#!/bin/sh
# Prints the program's listing as a C header, for C and C++ alike: LISTING
# and listing[] its text, LISTING_ROWS and LISTING_COLUMNS its shape (its
# lines, and the values on each). With --places, also numberAt[] and
# digitsAt[]: at each of its places the number that starts there and is
# followed by a space, and its digits (-1 and 0 where none does).
#
# usage: listing.sh [--places] LISTING
set -u

places=0
[ "$1" = --places ] && { places=1; shift; }
awk -v places="$places" '
    NR == 1 { columns = NF }
    NF != columns { print "listing.sh: " FILENAME ":" NR ": " NF " values, where line 1 has " columns > "/dev/stderr"; bad = 1; exit 1 }
    { all = all $0 "\n"; gsub(/\\/, "\\\\"); gsub(/"/, "\\\""); text = text " \\\n    \"" $0 "\\n\"" }
    END {
        if (bad)
            exit 1
        print "/* The program'\''s whole listing, from tests/listing.txt (tests/listing.sh). */"
        printf "#define LISTING_ROWS %d\n#define LISTING_COLUMNS %d\n", NR, columns + 0
        printf "#define LISTING \"\"%s\n", text
        print "static const char listing[] = LISTING;"
        if (!places)
            exit 0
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
    }' "$1"
