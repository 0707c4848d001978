#!/bin/sh
# Plants mistake N of tests/mistakes.txt in src/main.cpp, without naming it,
# for a lab's exercise; with no N, says how many there are. Run from the top
# of the tree; src/main.cpp.orig keeps the file as it was.
#
# usage: sh lab/plant.sh [N]
set -u

mistakes=tests/mistakes.txt
count=$(grep -vc '^#' "$mistakes") || exit 1
[ $# -eq 0 ] && { echo "$count mistakes: sh lab/plant.sh N plants mistake N"; exit 0; }
case $1 in
'' | *[!0-9]*) echo "usage: sh lab/plant.sh [N], N from 1 to $count" >&2; exit 1 ;;
esac
[ "$1" -ge 1 ] && [ "$1" -le "$count" ] || { echo "no mistake $1: there are $count" >&2; exit 1; }
script=$(grep -v '^#' "$mistakes" | sed -n "$1p" | cut -f2)
cp src/main.cpp src/main.cpp.orig && sed -i "$script" src/main.cpp || exit 1
cmp -s src/main.cpp src/main.cpp.orig && { echo "mistake $1 changed nothing: is src/main.cpp as committed?" >&2; exit 1; }
echo "mistake $1 planted in src/main.cpp (as it was: src/main.cpp.orig)"
