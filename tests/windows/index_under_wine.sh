#!/usr/bin/env bash
# The index of a collection made by tesvon-batch.exe under Wine from Windows
# paths: its links must be URLs, with "/" between the parts, relative to the
# index's folder and leading to the outputs, however the paths were given:
# with a drive and backslashes, relative with backslashes, and with the
# index on another drive than the outputs, where no relative way exists and
# the link is a file: URL naming the drive.
#   index_under_wine.sh WINDOWS_TOOL WINE_RUNNER WORK_FOLDER
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

windows=$(realpath -m "$1")
runner=$(realpath -m "$2")
work=$(realpath -m "$3")

need_tools iconv
need_wine_prefix
[ -x "$windows" ] || fail "no tesvon-batch.exe at $windows"
rm -rf "$work" && mkdir -p "$work" || fail "cannot create $work"

# Names a Windows folder can hold: Japanese, spaces, "#", "%" and "&"; the
# same file name in two folders. In the run's order.
names=('1999年3月/会議室.log' '1999年4月/会議室.log' '雑談 #1/100% & メモ.log')
for k in "${!names[@]}"; do
  log="$work/logs/${names[k]}"
  mkdir -p "$(dirname "$log")" || fail "cannot create the folder of ${names[k]}"
  {
    printf '001   ABC12345  03/1%d   1234 最初の話題\r\n' "$k"
    printf '検索キー： 登山\r\n'
    printf '本文です。\r\n'
  } | iconv -f UTF-8 -t CP932 >"$log" || fail "cannot write ${names[k]}"
done

# decoded URL: every %XX as its byte.
decoded() { printf '%b' "${1//%/\\x}"; }

# check CASE INDEX OUTPUTS LINKS...: the index at INDEX (a Unix path) holds
# exactly LINKS in its links, in order, and each, resolved from the index's
# folder, is the output of the log of its row below OUTPUTS.
failures=0
check() {
  local case=$1 index=$2 outputs=$3
  shift 3
  local -a suffixes=("$@") links=() wanted=()
  if [ ! -s "$index" ]; then
    echo "FAIL ($case): no index at $index" >&2
    failures=$((failures + 1))
    return
  fi
  mapfile -t links < <(grep -o 'href="[^"]*"' "$index" | sed 's/^href="//; s/"$//')
  local name suffix
  for name in "${names[@]}"; do
    for suffix in "${suffixes[@]}"; do wanted+=("$outputs/$name$suffix"); done
  done
  if [ "${#links[@]}" -ne "${#wanted[@]}" ]; then
    echo "FAIL ($case): ${#links[@]} links, expected ${#wanted[@]}: ${links[*]}" >&2
    failures=$((failures + 1))
    return
  fi
  local i link target before=$failures
  for i in "${!links[@]}"; do
    link=${links[i]}
    case $link in
      *\\*) echo "FAIL ($case): a backslash in $link" >&2 ;;
      *[!A-Za-z0-9%/._~:-]*) echo "FAIL ($case): $link is not percent-encoded" >&2 ;;
      file:///Z:/*) target=/$(decoded "${link#file:///Z:/}") ;;
      /* | [A-Za-z]:* | file:*) echo "FAIL ($case): $link is neither relative nor on its drive" >&2 ;;
      *) target=$(realpath -m "$(dirname "$index")/$(decoded "$link")") ;;
    esac
    if [ -z "${target:-}" ]; then
      failures=$((failures + 1))
    elif [ "$target" != "${wanted[i]}" ] || [ ! -s "$target" ]; then
      echo "FAIL ($case): $link leads to $target, not to ${wanted[i]}" >&2
      failures=$((failures + 1))
    fi
    target=""
  done
  ((failures == before)) &&
    echo "$case: ${links[0]} and $((${#links[@]} - 1)) more lead to their outputs"
}

cd "$work" || fail "cannot enter $work"
run() {
  "$runner" "$windows" "$@" >>"$work/batch.out" 2>&1 ||
    fail "tesvon-batch.exe $* failed: $(cat "$work/batch.out")"
}

# A drive and backslashes throughout.
run --text -o "$(windows_path "$work/out")" --index "$(windows_path "$work/top/index.html")" \
  "$(windows_path "$work/logs")"
check "drive and backslashes" "$work/top/index.html" "$work/out" .R

# Relative paths with backslashes, the index two folders down.
run --asc --text -o 'pages\html' --index 'site\top\index.html' logs
check "relative with backslashes" "$work/site/top/index.html" "$work/pages/html" .htm .R

# The index on C:, inside the prefix, and the outputs on Z:.
cindex="$wine_prefix/drive_c/tesvon-index-test/index.html"
rm -rf "$(dirname "$cindex")"
run --text -o "$(windows_path "$work/other")" --index 'C:\tesvon-index-test\index.html' \
  "$(windows_path "$work/logs")"
check "another drive" "$cindex" "$work/other" .R
rm -rf "$(dirname "$cindex")"

if ((failures > 0)); then
  echo "$failures fault(s); the run said: $(cat "$work/batch.out")" >&2
  exit 1
fi
