#!/usr/bin/env bash
# tesvon-batch.exe under Wine, where Windows' own rules apply:
# - a wildcard pattern left unquoted in cmd stands for the matching names,
#   sorted by name, Japanese ones too; a quoted one, or one that matches
#   nothing, is a name that is not there (exit 1) and the rest goes on;
# - every path is taken in the form Windows resolves it to: trailing dots
#   and blanks dropped, "/" read as "\", "\\?\" understood; that form names
#   the outputs, is shown in messages and titles and tells files apart;
# - an error the program does not word itself is told in Windows' words;
# - Ctrl+C ends the run with Windows' status for it, 0xC000013A (of which a
#   POSIX parent sees the low byte, 58), leaving no temporary file.
#   batch_under_wine.sh WINDOWS_TOOL WINE_RUNNER WORK
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

tool=$(realpath -m "$1")
runner=$(realpath -m "$2")
work=$(realpath -m "$3")
need_wine_prefix
need_tools iconv timeout
[ -x "$tool" ] || fail "no tesvon-batch.exe at $tool"

rm -rf "$work"
mkdir -p "$work" || fail "cannot create $work"
logs="$work/logs"
mkdir -p "$logs" "$work/forms" "$work/forms/出力先"

# A log of two documents, in Shift_JIS with CR LF.
log() {
  printf '%s\n' "001   ABC 1234 567/89  00120 最初の話題" "検索キー：一" "本文 1" \
    "002   ABC 1234 567/89  00345 二番目の話題" "検索キー：二" "本文 2" |
    iconv -f UTF-8 -t CP932 | sed 's/$/\r/'
}
tesvon() { timeout 120 "$runner" "$tool" "$@"; }
# The command typed into a new Command Prompt in FOLDER (ASCII, no blank):
# read by cmd from a batch file, so that its quotes are the user's own and
# reach the program as cmd hands them on.
in_cmd() {
  local folder=$1
  shift
  printf '@echo off\r\ncd /d %s\r\n%s %s\r\nexit /b %%ERRORLEVEL%%\r\n' \
    "$(windows_path "$folder")" "$(windows_path "$tool")" "$*" >"$work/typed.cmd"
  WINEPREFIX="$wine_prefix" WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    timeout 120 "$wine" cmd /c "$(windows_path "$work/typed.cmd")" </dev/null
}
# holds WHAT FILE TEXT: FILE holds TEXT; lacks: it does not.
holds() { grep -qF -- "$3" "$2" || fail "$1: $(cat "$2")"; }
lacks() { ! grep -qF -- "$3" "$2" || fail "$1: $(cat "$2")"; }

# --- Wildcards ----------------------------------------------------------------
japanese="過去ログ 1999年.log"
for name in "$japanese" b.log 会議室.log; do log >"$logs/$name"; done
log >"$logs/memo.txt"
in_cmd "$logs" --asc '*.log' >"$work/stars.out" 2>"$work/stars.err"
status=$?
echo "cmd> tesvon-batch.exe --asc *.log   (status $status)"
cat "$work/stars.out"
[ "$status" = 0 ] || fail "*.log in cmd: status $status: $(cat "$work/stars.err")"
for name in "$japanese" b.log 会議室.log; do
  [ -s "$logs/$name.htm" ] || fail "*.log did not convert $name"
done
[ ! -e "$logs/memo.txt.htm" ] || fail "*.log converted memo.txt"
# Sorted by name: b.log, then the Japanese names in character order.
order=$(grep -o '[^\\]*\.log\.htm' "$work/stars.out" | tr '\n' '|')
[ "$order" = "b.log.htm|会議室.log.htm|$japanese.htm|" ] || fail "*.log in this order: $order"

# One character: "?" stands for exactly one, a Japanese one too.
rm -f "$logs"/*.htm
in_cmd "$logs" --text '???.log' >"$work/one.out" 2>&1 || fail "???.log: $(cat "$work/one.out")"
[ -s "$logs/会議室.log.R" ] && [ ! -e "$logs/b.log.R" ] || fail "???.log: $(ls "$logs")"

# Quoted, or matching nothing: a name that is not there; the rest goes on.
in_cmd "$logs" --text '"*.log"' '*.none' b.log >"$work/none.out" 2>"$work/none.err"
status=$?
echo "cmd> tesvon-batch.exe --text \"*.log\" *.none b.log   (status $status)"
cat "$work/none.out" "$work/none.err"
[ "$status" = 1 ] || fail "quoted and unmatched patterns: status $status"
holds "the quoted pattern" "$work/none.err" '\*.logを読み込めませんでした。ファイルまたはフォルダが見つかりません。'
holds "the unmatched pattern" "$work/none.err" '\*.noneを読み込めませんでした。ファイルまたはフォルダが見つかりません。'
[ -s "$logs/b.log.R" ] || fail "b.log was not converted after the patterns"
# Only the unquoted "*" of a word is a wildcard: "*"b* would match b.log if
# the quoted one were one too.
rm -f "$logs/b.log.R"
in_cmd "$logs" --text '"*"b*' >"$work/half.out" 2>"$work/half.err"
status=$?
echo "cmd> tesvon-batch.exe --text \"*\"b*   (status $status)"
[ "$status" = 1 ] || fail "\"*\"b*: status $status: $(cat "$work/half.out" "$work/half.err")"
[ ! -e "$logs/b.log.R" ] || fail "\"*\"b* converted b.log"

# Below a FOLDER, files come in the byte order of their paths with "/"
# between the parts, as on every system: a\b.log before aB.log.
mkdir -p "$work/order/a"
log >"$work/order/a/b.log"
log >"$work/order/aB.log"
tesvon --text "$work/order" >"$work/order.out" 2>&1 || fail "the order folder: $(cat "$work/order.out")"
order=$(grep -o '[^\\]*\\[^\\]*\.log\.R' "$work/order.out" | tr '\n' '|')
[ "$order" = 'a\b.log.R|order\aB.log.R|' ] || fail "below a folder, in this order: $order"

# --- Names compared as Windows compares them --------------------------------------
cases="$work/case"
mkdir -p "$cases/t1" "$cases/t2" "$cases/c"
log >"$cases/t1/A.LOG"
log >"$cases/t2/a.log"
# One name below -o, whether -o is there yet or not.
for made in no yes; do
  [ "$made" = yes ] && mkdir -p "$cases/out"
  tesvon --asc -o "$cases/out" "$cases/t1/A.LOG" "$cases/t2/a.log" >"$work/case.out" 2>&1
  status=$?
  echo "> tesvon-batch.exe --asc -o out t1\\A.LOG t2\\a.log   (out made: $made, status $status)"
  [ "$status" = 2 ] || fail "A.LOG and a.log below -o ($made): status $status: $(cat "$work/case.out")"
  [ -z "$(ls -A "$cases/out" 2>/dev/null)" ] || fail "A.LOG and a.log below -o wrote $(ls "$cases/out")"
done
# A.LOG.htm is the page of a.log: the folder's next run passes it over.
log >"$cases/c/a.log"
tesvon --asc "$cases/c/A.LOG" >"$work/case.out" 2>&1 || fail "A.LOG: $(cat "$work/case.out")"
[ -n "$(find "$cases/c" -iname 'a.log.htm')" ] || fail "A.LOG wrote no page: $(ls "$cases/c")"
tesvon --asc "$cases/c" >"$work/case.out" 2>&1
status=$?
echo "> tesvon-batch.exe --asc c   (after A.LOG, status $status)"
cat "$work/case.out"
[ "$status" = 0 ] || fail "the folder after A.LOG: status $status: $(cat "$work/case.out")"
lacks "the folder after A.LOG" "$work/case.out" "htm.htm"

# --- Path forms -------------------------------------------------------------
forms="$work/forms"
log >"$forms/a.log"
log >"$forms/b"
wforms=$(windows_path "$forms")
cd "$forms" || fail "cannot enter $forms"
# Trailing dots and blanks are no part of a name on Windows.
tesvon --asc 'a.log.' >"$work/dot.out" 2>&1 || fail "a.log.: $(cat "$work/dot.out")"
echo "> tesvon-batch.exe --asc a.log."
cat "$work/dot.out"
[ -s a.log.htm ] && [ ! -e a.log..htm ] || fail "a.log. wrote: $(ls)"
holds "the page of a.log." "$work/dot.out" "$wforms\\a.log.htmを作成しました"
# "b.htm." is the page of the log "b": refused before anything is written.
tesvon --asc b 'b.htm.' >"$work/clash.out" 2>&1
status=$?
echo "> tesvon-batch.exe --asc b b.htm.   (status $status)"
cat "$work/clash.out"
[ "$status" = 2 ] || fail "b b.htm.: status $status"
[ ! -e b.htm ] || fail "b b.htm. wrote b.htm"
# The \\?\ prefix and forward slashes: shown, and in the title, as Windows
# names the file.
rm -f a.log.htm
tesvon --asc "\\\\?\\$wforms\\a.log" >"$work/prefix.out" 2>&1 || fail "\\\\?\\: $(cat "$work/prefix.out")"
echo "> tesvon-batch.exe --asc \\\\?\\$wforms\\a.log"
cat "$work/prefix.out"
holds "the prefixed path" "$work/prefix.out" "$wforms\\a.log.htmを作成しました"
lacks "the prefixed path" "$work/prefix.out" '?\'
[ "$(sed -n 4p a.log.htm | iconv -f CP932 -t UTF-8)" = "$(printf '<TITLE>%s\\a.log</TITLE>\r' "$wforms")" ] ||
  fail "title of the prefixed path: $(sed -n 4p a.log.htm)"
slashed="Z:$forms"
tesvon --asc --text -o "$slashed/出力先" "$slashed/a.log" >"$work/slash.out" 2>&1 ||
  fail "forward slashes: $(cat "$work/slash.out")"
echo "> tesvon-batch.exe --asc --text -o $slashed/出力先 $slashed/a.log"
cat "$work/slash.out"
holds "forward slashes" "$work/slash.out" "$wforms\\出力先\\a.log.htmを作成しました"
holds "forward slashes" "$work/slash.out" "$wforms\\出力先\\a.log.Rを作成しました"
lacks "forward slashes" "$work/slash.out" "/"
[ "$(sed -n 4p 出力先/a.log.htm | iconv -f CP932 -t UTF-8)" = "$(printf '<TITLE>%s\\a.log</TITLE>\r' "$wforms")" ] ||
  fail "title through forward slashes: $(sed -n 4p 出力先/a.log.htm)"

# --- Windows' own words for an error --------------------------------------------
tesvon --asc 'a<b.log' >"$work/name.out" 2>&1
status=$?
echo "> tesvon-batch.exe --asc a<b.log   (status $status)"
cat "$work/name.out"
[ "$status" = 1 ] || fail "a<b.log: status $status"
holds "a<b.log" "$work/name.out" "a<b.logを読み込めませんでした。エラーが発生しました（"
lacks "a<b.log in the C library's words" "$work/name.out" "Invalid argument"
# Behind the \\?\ prefix too, the system's refusal of the name is its reason.
tesvon --asc "\\\\?\\$wforms\\a<b.log" >"$work/prefixed-name.out" 2>&1
status=$?
echo "> tesvon-batch.exe --asc \\\\?\\$wforms\\a<b.log   (status $status)"
cat "$work/prefixed-name.out"
[ "$status" = 1 ] || fail "\\\\?\\...a<b.log: status $status"
holds "a prefixed a<b.log" "$work/prefixed-name.out" "エラーが発生しました（"
lacks "a prefixed a<b.log" "$work/prefixed-name.out" "見つかりません"
reason=$(cat "$work/name.out")
reason=${reason#*エラーが発生しました（}
reason=${reason%%）。*}
[ -n "$reason" ] || fail "a<b.log: no reason given: $(cat "$work/name.out")"

# --- Ctrl+C -------------------------------------------------------------------
# A log long enough to be at work when the signal comes: Wine hands SIGINT to
# the program as Ctrl+C. Its old page must stay, and no temporary file.
big="$work/big"
mkdir -p "$big"
log >"$big/chunk"
yes "$(cat "$big/chunk")" | head -c 150000000 >"$big/big.log"
echo "the old page" >"$big/big.log.htm"
temporary() { compgen -G "$big/.big.log.*.tesvon-*" >/dev/null; }
run_in_background batch_pid "$runner" "$tool" --asc --text --width 7 "$big/big.log" \
  >"$work/interrupted.out" 2>&1
wait_until 120 temporary || fail "no temporary file appeared: $(cat "$work/interrupted.out")"
kill -INT "$batch_pid"
await_end batch_pid 60 || fail "the run did not end on Ctrl+C"
echo "Ctrl+C during a run: status $end_status (the low byte of 0xC000013A is 58)"
[ "$end_status" = 58 ] || fail "Ctrl+C ended the run with status $end_status: $(cat "$work/interrupted.out")"
! temporary || fail "Ctrl+C left a temporary file: $(ls -a "$big")"
[ "$(cat "$big/big.log.htm")" = "the old page" ] || fail "Ctrl+C replaced the old page"
rm -f "$big/big.log"

echo "wildcards, path forms, error texts and Ctrl+C as Windows has them"
