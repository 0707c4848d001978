#!/bin/sh
# Runs a shell script in a bare Debian of the release that this machine is
# not (13 on a Debian 12, 12 on a Debian 13), made by mmdebstrap from this
# machine's own apt sources with their suites renamed, with the given
# packages and a copy of this source tree's tracked files in /root/matice:
# as root and from there, each command echoed and the first failure ending
# it; the root is discarded afterwards. node there trusts what this machine
# trusts.
#
# usage: .ci/other-release.sh PACKAGES SCRIPT
#   PACKAGES  comma-separated Debian package names installed beforehand
set -eu

packages=$1 script=$2
. /etc/os-release
case ${VERSION_CODENAME:-} in
bookworm) other=trixie ;;
trixie) other=bookworm ;;
*) echo "other-release: this is Debian '${VERSION_CODENAME:-?}', not bookworm or trixie" >&2; exit 1 ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sources" "$dir/matice"
sources=$(sh "$(dirname "$0")/apt-sources.sh" "$dir/sources" "$VERSION_CODENAME" "$other")
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$dir/matice"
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
mmdebstrap --quiet --variant=minbase --include="$packages" \
    --customize-hook="copy-in '$dir/matice' '$dir/script.sh' '$dir/machine-ca.crt' /root" \
    --customize-hook='chroot "$1" bash -ex /root/script.sh' \
    "$other" /dev/null $sources
