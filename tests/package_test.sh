#!/bin/sh
# Checks the Debian package without installing it.
#
# usage: package_test.sh lintian PACKAGE.deb
#          lintian, with every tag down to pedantic and informational ones,
#          has nothing to say about it
#        package_test.sh unpacked PACKAGE.deb
#          unpacked into a directory of its own, it holds what it should, and
#          the program in it prints the listing
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

check=$1 deb=$2
[ -f "$deb" ] || fail "no package at $deb"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
case $check in
lintian)
    # Its tags come on standard output; standard error has its notes (such
    # as one on running as root).
    said=$(lintian -I -E --pedantic "$deb" 2>"$dir/notes") || fail "lintian failed: $(cat "$dir/notes")"
    [ -z "$said" ] || fail "lintian -I -E --pedantic: $said"
    ;;
unpacked)
    dpkg-deb -x "$deb" "$dir" || fail "dpkg-deb could not unpack $deb"
    for file in usr/bin/matice usr/share/man/man1/matice.1.gz usr/share/man/cs/man1/matice.1.gz \
        usr/share/doc/matice/copyright usr/share/doc/matice/changelog.gz; do
        [ -f "$dir/$file" ] || fail "$deb holds no $file"
    done
    here=$(dirname "$0")
    sh "$here/program_test.sh" "$here/listing.txt" lf listing "$dir/usr/bin/matice"
    ;;
*)
    fail "no such check: $check"
    ;;
esac
