#!/bin/sh
# usage: sh .ci/packages.sh [WORKFLOW...]
# Prints, one a line, the Debian packages that the named workflows need
# (every workflow's, when none is named), from .ci/packages, with the names
# of the Debian release that runs this.
set -eu
. /etc/os-release
case ${VERSION_ID:-} in
12) llvm=14 gcc=12 prover=frama-c-base ;;
13) llvm=19 gcc=14 prover="cbmc gcc-multilib" ;;
*) echo "packages.sh: this is Debian '${VERSION_ID:-?}', not 12 or 13" >&2; exit 1 ;;
esac
sed -e '/^#/d' -e "s/{llvm}/$llvm/g; s/{gcc}/$gcc/g; s/{prover}/$prover/g" "$(dirname "$0")/packages" |
    awk -v want=" $* " 'NF && (want == "  " || index(want, " " $1 " ")) { for (i = 2; i <= NF; i++) print $i }' |
    sort -u
