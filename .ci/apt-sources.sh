#!/bin/sh
# Copies this machine's apt sources files into DIR, with the suite name FROM
# made TO where both are given (bookworm-updates becomes trixie-updates),
# and prints the copies' paths on one line, for mmdebstrap.
#
# usage: .ci/apt-sources.sh DIR [FROM TO]
set -eu

dir=$1 from=${2:-} to=${3:-}
sources=
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] || continue
    copy=$dir/$(basename "$file")
    if [ -n "$from" ]; then
        sed -e "s/$from/$to/g" "$file" >"$copy"
    else
        cp "$file" "$copy"
    fi
    sources="$sources $copy"
done
[ -n "$sources" ] || { echo "apt-sources: this machine has no apt sources" >&2; exit 1; }
echo $sources
