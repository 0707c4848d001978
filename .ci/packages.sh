#!/bin/sh
# usage: sh .ci/packages.sh [--lines | --skips] [WORKFLOW...]
# Prints, one a line, the Debian packages that the named workflows need
# (every workflow's, when none is named), from .ci/packages, with the names
# of the Debian release that runs this. With --lines, prints instead each
# workflow's line of .ci/packages, "WORKFLOW PACKAGE...", as this release
# reads it; with --skips, the tests that each named workflow reports skipped
# on this release, one "WORKFLOW TEST" a line, from .ci/skips. MATICE_DEBIAN
# (12 or 13) names the release, where it is not this machine's.
set -eu
. /etc/os-release
VERSION_ID=${MATICE_DEBIAN:-${VERSION_ID:-}}
case $VERSION_ID in
12) llvm=14 gcc=12 prover=frama-c-base unpackaged=cbmc ;;
13) llvm=19 gcc=14 prover="cbmc gcc-multilib" unpackaged=frama-c ;;
*) echo "packages.sh: this is Debian '${VERSION_ID:-?}', not 12 or 13" >&2; exit 1 ;;
esac
here=$(dirname "$0")
mode=packages
case ${1:-} in
--lines | --skips) mode=${1#--}; shift ;;
esac
names="s/{llvm}/$llvm/g; s/{gcc}/$gcc/g; s/{prover}/$prover/g; s/{unpackaged}/$unpackaged/g"
if [ "$mode" = skips ]; then
    sed -e '/^#/d' -e "$names" "$here/skips"
else
    # The {qemu} line once for each qemu platform.
    awk 'NR == FNR { if ($1 !~ /^#/ && NF >= 4 && $4 != "-") { target[$1] = $2; arch[$1] = $3; order[++n] = $1 }; next }
        /^#/ || !NF { next }
        $1 != "{qemu}" { print; next }
        { for (i = 1; i <= n; i++) { line = $0; p = order[i]
              sub(/^\{qemu\}/, p, line); gsub(/\{target\}/, target[p], line); gsub(/\{arch\}/, arch[p], line)
              print line } }' "$here/../cmake/platforms.txt" "$here/packages" | sed -e "$names"
fi | awk -v want=" $* " -v mode="$mode" '
    NF && (want == "  " || index(want, " " $1 " ")) {
        if (mode == "lines") { print; next }
        for (i = 2; i <= NF; i++) print (mode == "skips" ? $1 " " : "") $i
    }' | sort -u
