#!/bin/sh
# Lays out the Markdown that po4a wrote as the English is laid out: po4a 0.69
# puts a blank line after each item of a list, which makes every list loose,
# and two after a list's last item. This takes out the blank lines between
# two items of a list and makes any other run of them one, but inside fenced
# code. Run after po4a, on each Czech Markdown file it writes.
#
# usage: sh po/tighten.sh FILE...
set -u

for file in "$@"; do
    awk '
        function item(line) { return line ~ /^(- |[0-9]+\. )/ }
        fence { print; if ($0 ~ /^ *```/) fence = 0; next }
        /^ *$/ { blank++; next }
        {
            if (blank && !(list && item($0)))
                print ""
            blank = 0
            if (item($0))
                list = 1
            else if ($0 !~ /^  /)
                list = 0
            print
            if ($0 ~ /^ *```/)
                fence = 1
        }' "$file" >"$file.tight" && mv "$file.tight" "$file" || exit 1
done
