#!/usr/bin/env bash
# The index of a collection as a reader meets it: tesvon-batch converts a
# tree of logs in Shift_JIS, UTF-8 and EUC-JP whose folder and file names
# hold Japanese, spaces, "#", "%", "?", quotes, "<" and "&", with -o into one
# folder and --index into another beside it, so that every link climbs out
# with "../". Headless Chromium opens the index with a checking script of
# this test's own appended, which
#   - finds one row per log, in the run's order, and no element that a name
#     or a title could have made;
#   - reads each row's folder, name, counts, encoding, dates and title as
#     the log holds them, decoded;
#   - follows each row's page and text links: each resolves to that log's
#     output below -o, loads, and is that log's page or reverse text (it
#     holds the log's own marker).
# A picture of the index goes to the screenshot folder; ./build.sh test
# copies it into docs/ when it changed.
#   index_in_chromium.sh <tesvon-batch> <work folder> <screenshot folder>
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/chromium.sh"

batch=$1
work=$2
shots=$3

need_tools chromium iconv od timeout
[ -x "$batch" ] || fail "no program at $batch"
rm -rf "$work" && mkdir -p "$work" "$shots" || fail "cannot create $work"
work=$(cd "$work" && pwd -P) || fail "cannot enter $work"

# The logs, by their path below the FOLDER, in the byte order of those
# paths (the run's order), with the encoding each is saved in and the title
# of its first document. The same file name in two folders, and a "%41"
# that a page must not read as "A".
names=(
  '100% 攻略/"引用" a?b %41.log'
  '1999年3月/会議室.log'
  '1999年4月/会議室.log'
  '雑談 & 質問/<お知らせ> #1.log'
)
encodings=(Shift_JIS EUC-JP UTF-8 Shift_JIS)
titles=(
  'Re: 攻略 100% の話'
  'はじめまして <山歩きの会> & 連絡'
  '春の縦走 "計画" について'
  '<b>お知らせ</b> & お願い'
)
iconv_name() {
  case $1 in
    Shift_JIS) echo CP932 ;;
    *) echo "$1" ;;
  esac
}

logs="$work/logs"
for k in "${!names[@]}"; do
  log="$logs/${names[k]}"
  mkdir -p "$(dirname "$log")" || fail "cannot create the folder of ${names[k]}"
  # Two documents; the date column is characters 17 to 21 of a header line
  # and the title starts at its 30th.
  {
    printf '過去ログ 保存版\r\n'
    printf '001   ABC12345  03/1%d   1234 %s\r\n' "$k" "${titles[k]}"
    printf '検索キー： 登山 入門\r\n'
    printf '本文 tesvon-marker-%d です。\r\n' "$k"
    printf '002   DEF67890  04/2%d     56 Re: 返信\r\n' "$k"
    printf '検索キー：\r\n'
    printf 'ありがとうございます。\r\n'
  } | iconv -f UTF-8 -t "$(iconv_name "${encodings[k]}")" >"$log" ||
    fail "cannot write ${names[k]} in ${encodings[k]}"
done
# A memo beside the logs is skipped: no row, but counted under the table.
printf 'メモ: 来月の予定\n' >"$logs/1999年3月/メモ.txt" || fail "cannot write the memo"

site="$work/site"
(cd "$work" && "$batch" --asc --text -o site/pages --index site/top/index.html logs) \
  >"$work/batch.out" 2>&1 || fail "tesvon-batch failed: $(cat "$work/batch.out")"
index="$site/top/index.html"
[ -s "$index" ] || fail "no index written: $(cat "$work/batch.out")"

# Every byte as %XX, so that any name travels into the script unharmed.
percent() {
  printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n' | sed 's/../%&/g'
}
expected=""
for k in "${!names[@]}"; do
  expected+="[\"$(percent "${names[k]}")\", \"${encodings[k]}\", \"$(percent "${titles[k]}")\"],"
done

# The checking script runs once the page has loaded. It goes right after the
# line that names the page's encoding and before anything from a log.
checker() {
  cat <<JS
<script>
window.addEventListener("load", function () {
  var problems = [];
  var expected = [$expected].map(function (e) {
    return { name: decodeURIComponent(e[0]), encoding: e[1], title: decodeURIComponent(e[2]) };
  });
  var outputs = decodeURIComponent("$(percent "$site/pages")");
  var allowed = { THEAD: 1, TBODY: 1, TR: 1, TH: 1, TD: 1, A: 1 };
  var table = document.querySelector("table");
  if (!table) problems.push("no table");
  var inside = table ? table.querySelectorAll("*") : [];
  for (var i = 0; i < inside.length; i++)
    if (!allowed[inside[i].nodeName]) problems.push("a " + inside[i].nodeName + " in the table");
  var rows = table ? table.querySelectorAll("tbody tr") : [];
  if (rows.length !== expected.length)
    problems.push(rows.length + " rows, expected " + expected.length);
  // follow(a, suffix, marker, page): the link resolves to the output of
  // this row's log and loads, and what loads is that log's page or text.
  function follow(row, cell, suffix, marker, page) {
    var a = cell.querySelector("a[href]");
    if (!a) { problems.push(row + ": no link to its " + suffix); return; }
    var href = a.getAttribute("href");
    if (href.indexOf("../pages/") !== 0)
      problems.push(row + ": link " + href + " does not climb out to the outputs");
    var url = new URL(a.href);
    var path = decodeURIComponent(url.pathname);
    var wanted = outputs + "/" + row + suffix;
    if (url.protocol !== "file:" || url.search || url.hash || path !== wanted)
      problems.push(row + ": link " + href + " resolves to " + url.href + ", not " + wanted);
    var body = null;
    try {
      var request = new XMLHttpRequest();
      request.open("GET", a.href, false);
      request.send();
      body = request.responseText;
    } catch (e) {
      problems.push(row + ": link " + href + " does not load: " + e);
      return;
    }
    if (body.indexOf(marker) < 0) problems.push(row + ": " + href + " is not this log's output");
    if (/<HTML/i.test(body) !== page)
      problems.push(row + ": " + href + (page ? " is no page" : " is a page, not the text"));
  }
  for (var r = 0; r < rows.length && r < expected.length; r++) {
    var want = expected[r], cells = rows[r].querySelectorAll("td");
    if (cells.length !== 10) { problems.push("row " + r + " has " + cells.length + " cells"); continue; }
    var text = function (c) { return cells[c].textContent; };
    if (text(1) !== want.name) problems.push("row " + r + " names " + text(1) + ", not " + want.name);
    if (text(0) !== "../../logs") problems.push(want.name + ": folder shown as " + text(0));
    if (text(4) !== "2" || text(5) !== "7")
      problems.push(want.name + ": " + text(4) + " documents in " + text(5) + " lines, not 2 in 7");
    if (text(6) !== want.encoding) problems.push(want.name + ": read as " + text(6));
    if (text(7) !== "03/1" + r || text(8) !== "04/2" + r)
      problems.push(want.name + ": dates " + text(7) + " to " + text(8));
    if (text(9) !== want.title) problems.push(want.name + ": title shown as " + text(9));
    follow(want.name, cells[2], ".htm", "tesvon-marker-" + r, true);
    follow(want.name, cells[3], ".R", "tesvon-marker-" + r, false);
  }
  // "このアーカイブのログ 4 件": the archive's logs, the memo not among them.
  if (document.body.textContent.indexOf("\u3053\u306e\u30a2\u30fc\u30ab\u30a4\u30d6\u306e\u30ed\u30b0 4 \u4ef6") < 0)
    problems.push("no line under the table counting the archive's 4 logs");
  var verdict = document.createElement("pre");
  verdict.id = "tesvon-verdict";
  verdict.textContent = "VERDICT " + (problems.length ? "FAIL " + problems.join(" | ") : "PASS") + " END";
  document.documentElement.appendChild(verdict);
});
</script>
JS
}

line=$(sed -n '4p' "$index")
[ "$line" = '<meta charset="utf-8">' ] || fail "the index does not name its encoding on its fourth line: $line"
# Beside the index, so that its links lead where the index's own lead.
checked="$site/top/checked.html"
{ head -n 4 "$index"; checker; tail -n +5 "$index"; } >"$checked" || fail "cannot write $checked"
headless_chromium "$work" --allow-file-access-from-files --dump-dom "file://$checked" >"$work/dom.html"
verdict=$(grep -oE 'VERDICT (PASS|FAIL [^<]*) END' "$work/dom.html" | tail -1)
[ "$verdict" = "VERDICT PASS END" ] || fail "${verdict:-no verdict; see $work/chromium.log}"

rm -f "$shots/collection-index.png"
headless_chromium "$work" --hide-scrollbars --window-size=1000,400 \
  --screenshot="$shots/collection-index.png" "file://$index" >/dev/null
[ -s "$shots/collection-index.png" ] || fail "no screenshot; see $work/chromium.log"
echo "index: ${#names[@]} rows, every link followed to its log's output; picture in $shots/collection-index.png"
