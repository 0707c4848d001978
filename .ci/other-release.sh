#!/bin/sh
# Runs a shell script in a bare Debian of the release that this machine is
# not (13 on a Debian 12, 12 on a Debian 13), or with --same of its own, with
# the given packages (the root that .ci/root.sh keeps for the day) and a copy
# of this source tree's tracked files in /root/matice, with the PATHs of it
# that git does not track: as root and from there, each command echoed and
# the first failure ending it; what the script changes is discarded. node
# there trusts what this machine trusts.
#
# usage: .ci/other-release.sh [--same] PACKAGES SCRIPT [PATH...]
#   PACKAGES  comma-separated Debian package names installed beforehand
set -eu

same=no
[ "$1" = --same ] && { same=yes; shift; }
packages=$1 script=$2
shift 2
here=$(dirname "$0")
. /etc/os-release
case ${VERSION_CODENAME:-} in
bookworm) other=trixie ;;
trixie) other=bookworm ;;
*) echo "other-release: this is Debian '${VERSION_CODENAME:-?}', not bookworm or trixie" >&2; exit 1 ;;
esac
[ "$same" = no ] || other=$VERSION_CODENAME
root=$(sh "$here/root.sh" "$other" "$packages")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sources" "$dir/matice"
if [ "$same" = yes ]; then
    sources=$(sh "$here/apt-sources.sh" "$dir/sources")
else
    sources=$(sh "$here/apt-sources.sh" "$dir/sources" "$VERSION_CODENAME" "$other")
fi
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$dir/matice"
for path in "$@"; do
    tar -cf - "$path" | tar -xf - -C "$dir/matice"
done
# The certificates that this machine trusts (a registry may be reached
# through a proxy of its own), for node's npm in the root.
bundle=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
if [ -s "$bundle" ]; then
    cp "$bundle" "$dir/machine-ca.crt"
else
    : >"$dir/machine-ca.crt"
fi
{
    echo 'export NODE_EXTRA_CA_CERTS=/root/machine-ca.crt'
    echo 'cd /root/matice'
    cat "$script"
} >"$dir/script.sh"
echo "other-release: Debian $other"
# shellcheck disable=SC2086 # one argument per sources file
mmdebstrap --quiet --variant=custom --skip=update --setup-hook="tar-in '$root' /" \
    --customize-hook="copy-in '$dir/matice' '$dir/script.sh' '$dir/machine-ca.crt' /root" \
    --customize-hook='chroot "$1" bash -ex /root/script.sh' \
    "$other" /dev/null $sources
