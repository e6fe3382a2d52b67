#!/usr/bin/env bash
# options_agree.sh <tesvon-batch> <manual page> <LANG> <parser source>: the
# help that tesvon-batch prints under LANG and the OPTIONS section of the
# manual page in that language name the same options, every number the help
# gives for them (a range, a default) is one the manual page gives too, and
# the program takes every option the page names and no other. The help's
# options are made from the page when the program is built; this reads both
# its own way, so that a fault of that step, or a page and a parser that
# part, is found in the program that was built.
set -uo pipefail
usage="usage: options_agree.sh <tesvon-batch> <manual page> <LANG> <parser source>"
program=$(realpath "${1:?$usage}")
page=${2:?$usage}
lang=${3:?$usage}
parser=${4:?$usage}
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

# The options the parser spells out in its source.
grep -oE '"--?[A-Za-z][-A-Za-z]*"|"--"' "$parser" | tr -d '"' | sort -u >"$work/parser-options"
[ -s "$work/parser-options" ] || { echo "$parser spells no option" >&2; exit 1; }

failures=0
# Each spelling of the page, given alone, is taken by the program: refused,
# if at all, for anything but being unknown. The program says how it refuses
# an unknown option in the user's language; a spelling no program takes
# tells which words those are.
run() { (cd "$work" && LANG=$lang LC_ALL='' LC_MESSAGES='' LANGUAGE='' "$program" "$@"); }
unknown=$(run --no-such-option 2>&1 >/dev/null | head -n 1)
[[ "$unknown" == *--no-such-option ]] ||
  { echo "tesvon-batch does not refuse --no-such-option: $unknown" >&2; exit 1; }
unknown=${unknown%--no-such-option}
while read -r option; do
  said=$(run "$option" 2>&1 >/dev/null </dev/null)
  if grep -qxF -- "$unknown$option" <<<"$said"; then
    echo "$page names $option, which tesvon-batch refuses as unknown" >&2
    failures=$((failures + 1))
  fi
done <"$work/page-options"
extra=$(comm -23 "$work/parser-options" "$work/page-options")
if [ -n "$extra" ]; then
  echo "$parser takes options that $page does not describe: $extra" >&2
  failures=$((failures + 1))
fi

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
