#!/bin/sh
# usage: sh .ci/packages.sh [--skips] [WORKFLOW...]
# Prints, one a line, the Debian packages that the named workflows need
# (every workflow's, when none is named), from .ci/packages, with the names
# of the Debian release that runs this. With --skips, prints instead the
# tests that each named workflow reports skipped on this release, one
# "WORKFLOW TEST" a line, from .ci/skips.
set -eu
. /etc/os-release
case ${VERSION_ID:-} in
12) llvm=14 gcc=12 prover=frama-c-base unpackaged=cbmc ;;
13) llvm=19 gcc=14 prover="cbmc gcc-multilib" unpackaged=frama-c ;;
*) echo "packages.sh: this is Debian '${VERSION_ID:-?}', not 12 or 13" >&2; exit 1 ;;
esac
file=packages each='{ for (i = 2; i <= NF; i++) print $i }'
if [ "${1:-}" = --skips ]; then
    shift
    file=skips each='{ for (i = 2; i <= NF; i++) print $1, $i }'
fi
sed -e '/^#/d' -e "s/{llvm}/$llvm/g; s/{gcc}/$gcc/g; s/{prover}/$prover/g; s/{unpackaged}/$unpackaged/g" \
    "$(dirname "$0")/$file" |
    awk -v want=" $* " "NF && (want == \"  \" || index(want, \" \" \$1 \" \")) $each" |
    sort -u
