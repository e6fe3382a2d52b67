#!/usr/bin/env bash
# options_agree.sh <tesvon-batch> <manual page> <LANG>: the help that
# tesvon-batch prints under LANG and the OPTIONS section of the manual page
# in that language name the same options, and every number the help gives
# for them (a range, a default) is one the manual page gives too. The help
# is short and the manual page explains; what they describe is one set.
set -uo pipefail
program=${1:?usage: options_agree.sh <tesvon-batch> <manual page> <LANG>}
page=${2:?usage: options_agree.sh <tesvon-batch> <manual page> <LANG>}
lang=${3:?usage: options_agree.sh <tesvon-batch> <manual page> <LANG>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every option spelling in a text: -o, --output-dir, "--width=" as --width,
# and "--" alone.
spellings() {
  grep -oE '(^|[ ,"])--?[A-Za-z][-A-Za-z]*|(^|[ ,])--( |$)' |
    sed -E 's/^[ ,"]*//; s/ *$//' | sort -u
}

LANG=$lang LC_ALL='' LC_MESSAGES='' LANGUAGE='' "$program" --help >"$work/help" ||
  { echo "tesvon-batch --help failed" >&2; exit 1; }
# The option lines of the help: an option at the start, then its
# description after a run of blanks; the lines that go on indented further.
grep -E '^  -' "$work/help" | sed -E 's/^  //; s/ {2,}.*//' | spellings >"$work/help-options"
grep -E '^  ' "$work/help" | grep -oE '[0-9]+' | sort -u >"$work/help-numbers"

# The OPTIONS section of the manual page, its escapes and fonts undone.
sed -n '/^\.SH \(OPTIONS\|オプション\)/,/^\.SH /p' "$page" | sed '$d' |
  sed -E 's/\\-/-/g; s/\\f[BIRP]//g' >"$work/section"
[ -s "$work/section" ] || { echo "$page: no OPTIONS section" >&2; exit 1; }
# Each option's head is the line after .TP.
sed -n '/^\.TP/{n;p}' "$work/section" | sed -E 's/^\.[A-Z]+ //' | spellings >"$work/page-options"
grep -v '^\.' "$work/section" | grep -oE '[0-9]+' | sort -u >"$work/page-numbers"

failures=0
if ! diff -u "$work/help-options" "$work/page-options" >"$work/diff"; then
  echo "the help ($lang) and $page name different options (- help, + manual page):" >&2
  cat "$work/diff" >&2
  failures=$((failures + 1))
fi
missing=$(comm -23 "$work/help-numbers" "$work/page-numbers")
if [ -n "$missing" ]; then
  echo "numbers in the help's options ($lang) that $page does not give: $missing" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "the help ($lang) and $page describe the same options: $(tr '\n' ' ' <"$work/help-options")"
