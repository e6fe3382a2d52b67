#!/usr/bin/env bash
# An archive kept by turns by the Linux build and by tesvon-batch.exe under
# Wine: each reads the catalogue the other wrote ("/" between the parts of
# its relative paths, absolute paths of either system), finds its logs
# through the path from the catalogue's folder, and brings the archive up to
# date; then the Windows build keeps it alone: a run with nothing changed
# writes no file, one new log is the one log converted.
#   archive_under_wine.sh LINUX_TOOL WINDOWS_TOOL WINE_RUNNER WORK_FOLDER
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

linux=$(realpath -m "$1")
windows=$(realpath -m "$2")
runner=$(realpath -m "$3")
work=$(realpath -m "$4")
[ -x "$linux" ] || fail "no Linux build of tesvon-batch at $linux: build the release preset first"
rm -rf "$work"
mkdir -p "$work" || fail "cannot create $work"
cd "$work" || fail "cannot enter $work"

# UTF-8 lines on standard input to code page 932 lines ending in CR LF.
sjis() { iconv -f UTF-8 -t CP932 | sed 's/$/\r/'; }
# A log of two documents whose titles carry `tag`.
log() {
  mkdir -p "$(dirname "$1")"
  {
    echo "前書き $2"
    printf '001   ABC 1234 567/89  00120 最初の話題 %s\n' "$2"
    echo "  12/03 10:00 検索キー：はじめ"
    echo "本文 $2"
    printf '002   ABC 1234 512/31  00345 二番目 %s\n' "$2"
    echo "検索キー："
  } | sjis >"$1"
}
log "過去ログ/2004/01/山歩き会議室.log" a
log "過去ログ/2004/02/山歩き会議室.log" b
log "過去ログ/2005/01/釣り.log" c

args=(--asc --text -o ページ --index ページ/index.html 過去ログ)
failures=0
check() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Every file of the archive with its size and modification time.
stamps() { find ページ -type f ! -name '.*.lock' -printf '%P %s %T@\n' | sort; }
rows() { grep -o '<tr><td class="folder">' ページ/index.html | wc -l; }

"$linux" "${args[@]}" >linux.out 2>linux.err || check "the Linux build failed: $(cat linux.err)"

# The Windows build takes the archive over: no message about its catalogue,
# every log found where the Linux build recorded it, the index still of all.
"$runner" "$windows" "${args[@]}" >windows.out 2>windows.err ||
  check "the Windows build failed on the Linux archive: $(cat windows.err)"
[ ! -s windows.err ] || check "the Windows build said: $(cat windows.err)"
[ "$(rows)" = 3 ] || check "the index has $(rows) rows after the Windows run, not 3"
for log in 2004/01/山歩き会議室.log 2004/02/山歩き会議室.log 2005/01/釣り.log; do
  [ -f "ページ/$log.htm" ] && [ -f "ページ/$log.R" ] || check "no outputs of $log"
done
[ "$(find ページ -name '*.htm' | wc -l)" = 3 ] ||
  check "the archive holds $(find ページ -name '*.htm' | wc -l) pages, not 3"

# Nothing changed: every log up to date, no file written.
stamps >before
"$runner" "$windows" "${args[@]}" >same.out 2>same.err || check "the run with nothing changed failed"
stamps >after
cmp -s before after || check "the run with nothing changed wrote: $(diff before after | head -5)"
[ "$(grep -c '変更がないため飛ばしました' same.out)" = 3 ] ||
  check "the run with nothing changed said: $(tr -d '\r' <same.out)"

# One new log: it alone is converted, and the index gains its row.
log "過去ログ/2005/02/釣り.log" d
"$runner" "$windows" "${args[@]}" >new.out 2>new.err || check "the run with a new log failed"
grep -q '変換したログ 1 件、変更なし 3 件' new.out || check "the run with a new log said: $(tr -d '\r' <new.out)"
[ "$(rows)" = 4 ] || check "the index has $(rows) rows after a new log, not 4"

# And back: the Linux build takes the Windows build's catalogue.
"$linux" "${args[@]}" >back.out 2>back.err || check "the Linux build failed on the Windows archive"
[ ! -s back.err ] || check "the Linux build said: $(cat back.err)"
[ "$(rows)" = 4 ] || check "the index has $(rows) rows after the Linux run, not 4"

[ "$failures" = 0 ] || fail "$failures checks failed"
echo "an archive kept by turns on Linux and Windows"
