#!/bin/sh
# Checks the Czech prose's typography: a one-letter preposition or
# conjunction (v, k, s, z, o, u, a, i) must not end a line, so the space
# after it must be a non-breaking one (U+00A0 in Markdown and JSON, \~ in
# roff), never a plain space or a line end. Code is not prose: fenced and
# inline code, HTML comments and links' addresses in Markdown, <code> in the
# page's catalog, and roff's requests but for the words of .Nd and .It.
#
# usage: czech_test.sh TOP
set -u

top=$1
cd "$top" || exit 1
perl -CSD -Mutf8 -e '
    my $bad = 0;
    sub check {
        my ($file, $line, $text) = @_;
        while ($text =~ /(?<![\p{L}\p{N}_.\\-])([vkszouaiVKSZOUAI])( |$)/g) {
            my $at = substr($text, 0, pos($text));
            $at = substr($at, -30) if length $at > 30;
            print STDERR "FAIL: $file:$line: \"$1\" before a breakable ", ($2 eq " " ? "space" : "line end"),
                " (put a non-breaking space after it): ...$at\n";
            $bad = 1;
        }
    }
    for my $file (@ARGV) {
        open(my $in, "<", $file) or die "$file: $!\n";
        my $fenced = 0;
        while (my $text = <$in>) {
            chomp $text;
            if ($file =~ /\.md$/) {
                if ($text =~ /^\s*```/) { $fenced = !$fenced; next }
                next if $fenced;
                $text =~ s/`[^`]*`/ CODE /g;
                $text =~ s/<!--.*?-->//g;
                $text =~ s/\]\([^)]*\)/]/g;
                $text =~ s/<https?:[^>]*>/ URL /g;
            } elsif ($file =~ /\.json$/) {
                $text =~ s/<code>.*?<\/code>/ CODE /g;
                $text =~ s/\{[^}]*\}/ X /g;
            } else {
                next if $text =~ /^\.\\"/;
                if ($text =~ s/^\.(Nd|It)\s+//) {
                } elsif ($text =~ /^\./) {
                    next;
                }
            }
            check($file, $., $text);
        }
    }
    exit $bad;
' README.cs.md lab/README.cs.md lab/key.cs.md man/matice.cs.1.in web/site/cs.json || exit 1
# The Czech Markdown's lists as tight as the English ones (po/tighten.sh).
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
for file in README.cs.md lab/README.cs.md lab/key.cs.md; do
    cp "$file" "$dir/page" && sh po/tighten.sh "$dir/page" || exit 1
    cmp -s "$file" "$dir/page" ||
        { echo "FAIL: $file has blank lines between list items, or runs of them: run sh po/tighten.sh $file" >&2; exit 1; }
done
echo "no one-letter word of the Czech README, lab sheet, key, manual page or page's catalog ends a line, and the Czech lists are tight"
