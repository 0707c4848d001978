#!/bin/sh
# Checks that the Czech README, lab sheet, key and manual page are in step
# with the English.
# po4a, run on a copy of the files, must find every entry of po/cs.po
# translated and none fuzzy (an English sentence changed since its
# translation), and must write the Czech files as they are committed, but
# for spacing, which po4a's releases lay out differently.
#
# usage: translation_test.sh TOP
set -u
# shellcheck source=tests/outcome.sh
. "$(dirname "$0")/outcome.sh"

top=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT

mkdir -p "$dir/po" "$dir/man" "$dir/lab" &&
    cp "$top/po/po4a.cfg" "$top/po/cs.po" "$dir/po/" &&
    cp "$top/README.md" "$dir/" &&
    cp "$top/lab/README.md" "$top/lab/key.md" "$dir/lab/" &&
    cp "$top/man/matice.1.in" "$dir/man/" || exit 1
(cd "$dir" && po4a --no-backups po/po4a.cfg) >"$dir/said" 2>&1 ||
    fail "po4a failed: $(cat "$dir/said")"
stats=$(msgfmt --check --statistics -o /dev/null "$dir/po/cs.po" 2>&1) || fail "msgfmt: $stats"
case $stats in
*fuzzy* | *untranslated*)
    fail "po/cs.po is behind the English ($stats): run po4a --force po/po4a.cfg, translate each fuzzy or untranslated entry of po/cs.po, and run it again"
    ;;
esac
# Without po4a's notice at the top of the manual page, and with all spacing
# made one space.
flat() {
    grep -v '^\.\\"' "$1" | tr -s ' \n' '  '
}
for file in README.cs.md lab/README.cs.md lab/key.cs.md man/matice.cs.1.in; do
    [ -f "$dir/$file" ] || fail "po4a wrote no $file: $(cat "$dir/said")"
    [ "$(flat "$dir/$file")" = "$(flat "$top/$file")" ] ||
        fail "$file is not what po/cs.po gives: run po4a --force po/po4a.cfg. $(diff "$top/$file" "$dir/$file" | head -n 20)"
done
echo "po/cs.po translates every sentence of README.md, lab/README.md, lab/key.md and man/matice.1.in, and the Czech files are what it gives"
