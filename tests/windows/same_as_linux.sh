#!/usr/bin/env bash
# tesvon-batch.exe, run under Wine, must write the same pages and reverse
# texts as the Linux build for the same logs, byte for byte, except the
# page's title, which holds the log's path as each system writes it:
#   same_as_linux.sh LINUX_TOOL WINDOWS_TOOL WINE_RUNNER WORK_FOLDER
# The logs: a small one full of awkward bytes, one of 400 documents, one
# whose file name is Japanese, the one of 400 documents saved again as UTF-8
# (with a byte order mark) and as EUC-JP, and these in a folder whose name
# holds characters that code page 932 lacks (each becomes one "?" in the
# title of a Shift_JIS or EUC-JP page, and stays in a UTF-8 page's).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

linux=$(realpath -m "$1")
windows=$(realpath -m "$2")
runner=$(realpath -m "$3")
work=$(realpath -m "$4")

[ -x "$linux" ] || fail "no Linux build of tesvon-batch at $linux: build the release preset first"
rm -rf "$work"
mkdir -p "$work/logs"
# Every difference is counted and the comparison goes on, so that one run
# lists them all.
failures=0
difference() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# UTF-8 lines on standard input to code page 932 lines ending in CR LF.
sjis() { iconv -f UTF-8 -t CP932 | sed 's/$/\r/'; }

# A header line: number, band (six columns), title.
header() { printf '%s   ABC 1234 567/89 %6s %s\n' "$1" "$2" "$3"; }

# The small log: markup, 表 and ソ (trail byte 0x5C), half-width katakana,
# a body line longer than any width, empty lines, and bytes that are no
# Shift_JIS at all, a lone CR and a lone LF among CR LF line ends.
{
  {
    echo "ログの前書き <B>太字</B> & ＆"
    header 001 " 00120" "最初の話題 表示とソフト"
    echo "  12/03 10:00 検索キー：はじめ"
    echo "一行目の本文 ﾊﾝｶｸ ｶﾀｶﾅ"
    echo ""
    header 002 " 00345" "二番目の話題 <I>&amp;</I>"
    echo "検索キー：長い長い長い長い長い長い長い長い長い長い長い長い行"
    echo "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"
    header 003 "   7.5" "三番目"
    echo "検索キー："
  } | sjis
  printf 'raw \x80\xa0\xfd\xfe\xff and a lead byte at the end \x82\r\n'
  printf 'lone CR\rlone LF\nlast line without an end'
} >"$work/logs/sample.log"

# 400 documents, each with its own band value, key line and body.
repeat=("")
for ((n = 1; n <= 10; n++)); do repeat[n]="${repeat[n - 1]}いろはにほへと"; done
{
  for ((k = 1; k <= 400; k++)); do
    printf '%03d   ABC 1234 567/89 %6d 話題その%d 表ソ\n' "$k" $(((k * 7919) % 100000)) "$k"
    if ((k % 3 == 0)); then
      echo "検索キー：長い検索語${repeat[k % 9 + 1]}"
    else
      echo "$k/12 検索キー：語$k"
    fi
    for ((line = 0; line < k % 7 + 1; line++)); do
      echo "本文$k-$line ${repeat[(k + line) % 11]} ﾃｷｽﾄ <P>"
    done
  done
} | sjis >"$work/logs/many.log"

japanese="過去ログ 1999年.txt"
cp "$work/logs/sample.log" "$work/logs/$japanese"
{ printf '\xEF\xBB\xBF'; iconv -f CP932 -t UTF-8 "$work/logs/many.log"; } >"$work/logs/many-utf8.log"
iconv -f CP932 -t EUC-JP "$work/logs/many.log" >"$work/logs/many-eucjp.log"
lacking="café ☃ 😀"

# Output folders for -o: a Japanese name with a blank, and one with an emoji,
# which lies outside code page 932 and outside UTF-16's first plane.
outJapanese="出力 フォルダ"
outEmoji="絵文字 😀"

# Each system converts copies of the logs in a folder of its own: the pages
# in descending order with width 7 (kept as .desc.htm), then the ascending
# pages with the default width and the reverse texts; then the Japanese log
# and another with a Japanese name into each -o folder.
logs=(sample.log many.log "$japanese" many-utf8.log many-eucjp.log)
lackingLogs=("$lacking/sample.log" "$lacking/many-utf8.log" "$lacking/many-eucjp.log")
japanese2="二つ目のログ.log"
convert() {
  local system=$1
  shift
  local folder="$work/$system"
  mkdir -p "$folder/$lacking"
  cp "$work/logs/"* "$folder/"
  cp "$work/logs/sample.log" "$work/logs/many-utf8.log" "$work/logs/many-eucjp.log" \
    "$folder/$lacking/"
  mkdir -p "$folder/$outJapanese" "$folder/$outEmoji"
  cp "$work/logs/many.log" "$folder/$japanese2"
  (
    cd "$folder"
    "$@" --width 7 --desc "${logs[@]}" >/dev/null
    for log in "${logs[@]}"; do mv "$log.htm" "$log.desc.htm"; done
    "$@" --asc --text "${logs[@]}" "${lackingLogs[@]}" >"$folder/out.txt"
    "$@" -o "$outJapanese" --asc --text "$japanese" "$japanese2" >"$folder/out-o.txt"
    "$@" --output-dir "$outEmoji" --width 12 --desc --text "$japanese" "$japanese2" >>"$folder/out-o.txt"
  ) || difference "$system: tesvon-batch failed"
}
convert linux "$linux"
convert windows "$runner" "$windows"

# The page without its title line (the fourth, or the fifth after the line
# that names a UTF-8 or EUC-JP page's encoding).
untitled() { sed '/^<TITLE>/d' "$1"; }
for log in "${logs[@]}" "${lackingLogs[@]}" "$outJapanese/$japanese" "$outJapanese/$japanese2" \
  "$outEmoji/$japanese" "$outEmoji/$japanese2"; do
  cmp -s "$work/linux/$log.R" "$work/windows/$log.R" || difference "$log.R differs"
  for page in "$log.htm" "$log.desc.htm"; do
    [ -f "$work/linux/$page" ] || continue
    [ -f "$work/windows/$page" ] || { difference "$page missing"; continue; }
    [ "$(grep -c '^<TITLE>' "$work/windows/$page")" = 1 ] || difference "$page: no title line"
    cmp -s <(untitled "$work/linux/$page") <(untitled "$work/windows/$page") ||
      difference "$page differs beyond its title"
  done
done

# Titles on Windows: the drive Wine gives the root, backslashes, code page 932.
title() { printf '<TITLE>%s</TITLE>\r\n' "$1"; }
expected=$(title "$(windows_path "$work/windows/$japanese")" | iconv -f UTF-8 -t CP932)
[ "$(sed -n 4p "$work/windows/$japanese.htm")" = "$expected" ] || difference "title of $japanese"
expected=$(title "$(windows_path "$work/windows/caf? ? ?/sample.log")" | iconv -f UTF-8 -t CP932)
[ "$(sed -n 4p "$work/windows/$lacking/sample.log.htm")" = "$expected" ] ||
  difference "title with characters code page 932 lacks: $(sed -n 4p "$work/windows/$lacking/sample.log.htm")"

# A UTF-8 page's title keeps every character; an EUC-JP page's lacks the
# same ones as code page 932 here. Both name their encoding before it.
expected=$(title "$(windows_path "$work/windows/$lacking/many-utf8.log")")
[ "$(sed -n 5p "$work/windows/$lacking/many-utf8.log.htm")" = "$expected" ] ||
  difference "title of a UTF-8 page: $(sed -n 5p "$work/windows/$lacking/many-utf8.log.htm")"
expected=$(title "$(windows_path "$work/windows/caf? ? ?/many-eucjp.log")")
[ "$(sed -n 5p "$work/windows/$lacking/many-eucjp.log.htm")" = "$expected" ] ||
  difference "title of an EUC-JP page: $(sed -n 5p "$work/windows/$lacking/many-eucjp.log.htm")"
for encoding in UTF-8 EUC-JP; do
  log=many-utf8.log
  [ "$encoding" = EUC-JP ] && log=many-eucjp.log
  meta=$(printf '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=%s">\r' "$encoding")
  [ "$(sed -n 4p "$work/windows/$log.htm")" = "$meta" ] || difference "$log.htm does not name $encoding"
done
grep -qF "many-utf8.log: 400 文書" "$work/windows/out.txt" || difference "the UTF-8 log lost documents"
grep -qF "many-eucjp.log: 400 文書" "$work/windows/out.txt" || difference "the EUC-JP log lost documents"

# Messages redirected to a file are UTF-8 and name the Japanese log whole.
grep -qF "$japanese.R" "$work/windows/out.txt" || difference "messages do not name $japanese"
# Through -o each message names the output in its folder, whole; the page's
# title still names the log where it lies.
for out in "$outJapanese/$japanese.htm" "$outJapanese/$japanese2.R" "$outEmoji/$japanese.htm" \
  "$outEmoji/$japanese2.R"; do
  grep -qF "$(windows_path "$work/windows/$out")を作成しました" "$work/windows/out-o.txt" ||
    difference "messages do not name $out: $(cat "$work/windows/out-o.txt")"
done
expected=$(title "$(windows_path "$work/windows/$japanese")" | iconv -f UTF-8 -t CP932)
[ "$(sed -n 4p "$work/windows/$outEmoji/$japanese.htm")" = "$expected" ] ||
  difference "title of $japanese written through -o"

if ((failures > 0)); then
  echo "$failures difference(s); the outputs are in $work" >&2
  exit 1
fi
pages=$(find "$work/windows" -name '*.htm' | wc -l)
texts=$(find "$work/windows" -name '*.R' | wc -l)
echo "Windows and Linux builds agree on $pages pages and $texts reverse texts."
