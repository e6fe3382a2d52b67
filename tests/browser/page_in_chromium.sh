#!/usr/bin/env bash
# The page as a reader meets it: tesvon-batch writes the page of a log of 36
# documents whose lines hold markup, and headless Chromium opens it with a
# checking script of this test's own appended. The script reports whether
#   - every link leads to an element that exists: index entry to section,
#     and each section's back link to its index entry;
#   - every document's heading and last body line are in the rendered text
#     (markup in the log would otherwise swallow them);
#   - no script or event handler from the log ran.
# Both orders are checked; a screenshot of the file-order page is kept.
# The same log saved again as UTF-8 and as EUC-JP is converted too, and its
# page, which names its encoding, must also show the Japanese as it is: the
# search key, the title word, and the line of 60 full-width characters cut
# into lines of 50 and 10.
#   page_in_chromium.sh <tesvon-batch> <work folder> <screenshot folder>
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/chromium.sh"

batch=$1
work=$2
shots=$3
documents=36

need_tools chromium iconv timeout
[ -x "$batch" ] || fail "no program at $batch"
rm -rf "$work" && mkdir -p "$work" "$shots" || fail "cannot create $work"

# Shift_JIS bytes, written out so that the log is the same on every system.
key=$'\x8c\x9f\x8d\xf5\x83\x4c\x81\x5b\x81\x46'   # the search key
topic=$'\x98\x62\x91\xe8'                         # a two-character title word
mountain=$'\x8e\x52'                              # one full-width character

log="$work/markup & <tags>.log"
{
  printf 'preamble: <b> is no markup here either\r\n'
  for ((k = 1; k <= documents; k++)); do
    n=$(printf '%03d' "$k")
    printf '%s   ABC 1234 567/89  %05d <u>Topic %s</u> %s\r\n' "$n" "$((k * 37))" "$n" "$topic"
    printf '%s <i>key</i> & words long enough for the long tail\r\n' "$key"
    printf 'plain body line of document %s\r\n' "$n"
    printf 'a<b and <b>bold & more\r\n'
    # An open comment would hide the rest of the page; once is enough.
    ((k == documents)) && printf '<!-- an open comment\r\n'
    # Each within one piece of 50 characters, so that the cut cannot spoil them.
    printf '<script>window.tesvonLogScript="%s"</script>\r\n' "$n"
    printf '<img src=x%s onerror="window.tesvonLogScript=1">\r\n' "$n"
    # 60 full-width characters: cut into pieces of 50 and 10.
    for ((i = 0; i < 60; i++)); do printf '%s' "$mountain"; done
    printf '\r\n'
    printf 'last line of document %s: x<y && y>z </H4>\r\n' "$n"
  done
} >"$log" || fail "cannot write the log"

# The checking script runs once the page and its images have loaded. It is
# put before anything the log holds, so that nothing the page holds can
# swallow it; its verdict goes into an element of its own. checker JAPANESE:
# with 1, the Japanese text is checked too.
checker() {
  cat <<JS
<script>
window.addEventListener("load", function () {
  var problems = [];
  var N = $documents;
  var JAPANESE = $1;
  function pad(k) { return ("00" + k).slice(-3); }
  function target(link) {
    var name = decodeURIComponent(link.getAttribute("href").slice(1));
    return document.getElementById(name) ||
           document.querySelector('a[name="' + CSS.escape(name) + '"]');
  }
  function inside(node, tag) {
    for (; node; node = node.parentNode) if (node.nodeName === tag) return true;
    return false;
  }
  var links = document.querySelectorAll("a[href]");
  var toSection = 0, toIndex = 0;
  for (var i = 0; i < links.length; i++) {
    var a = links[i], t = target(a);
    var href = a.getAttribute("href");
    if (!t) { problems.push("link " + href + " leads nowhere"); continue; }
    if (inside(a, "TABLE")) {
      toSection++;
      if (!inside(t, "H4")) problems.push("index link " + href + " does not lead to a heading");
    } else {
      toIndex++;
      if (!inside(t, "TABLE")) problems.push("back link " + href + " does not lead to the index");
    }
  }
  if (toSection !== N) problems.push(toSection + " index links, expected " + N);
  if (toIndex !== N) problems.push(toIndex + " back links, expected " + N);
  var text = document.body.textContent;
  for (var k = 1; k <= N; k++) {
    var n = pad(k);
    var heading = n + "   ABC 1234 567/89  " + ("0000" + k * 37).slice(-5) +
                  " <u>Topic " + n + "</u>";
    if (text.indexOf(heading) < 0) problems.push("heading of " + n + " not shown");
    var last = "last line of document " + n + ": x<y && y>z </H4>";
    if (text.indexOf(last) < 0) problems.push("last line of " + n + " not shown");
  }
  if (JAPANESE) {
    // 検索キー：, 話題 and 山, as the page's own encoding must give them.
    var key = "\u691c\u7d22\u30ad\u30fc\uff1a", topic = "\u8a71\u984c";
    var fifty = "\u5c71".repeat(50), ten = "\u5c71".repeat(10);
    var shown = document.body.innerText.split("\n"), cuts = 0, keys = 0, topics = 0;
    for (var j = 0; j < shown.length; j++) {
      if (shown[j] === fifty && shown[j + 1] === ten) cuts++;
      if (shown[j].indexOf(key + " <i>key</i> & words") >= 0) keys++;
      if (shown[j].indexOf("</u> " + topic) >= 0) topics++;
    }
    if (cuts !== N) problems.push(cuts + " full-width lines cut into 50 and 10, expected " + N);
    if (keys < N) problems.push(keys + " search keys shown, expected at least " + N);
    if (topics < N) problems.push(topics + " title words shown, expected at least " + N);
  }
  if (window.tesvonLogScript !== undefined)
    problems.push("a script from the log ran: " + window.tesvonLogScript);
  var verdict = document.createElement("pre");
  verdict.id = "tesvon-verdict";
  verdict.textContent = "VERDICT " + (problems.length ? "FAIL " + problems.join(" | ") : "PASS") + " END";
  document.documentElement.appendChild(verdict);
});
</script>
JS
}

# check_page NAME PAGE PASSED: opens PAGE, a page with the checking script,
# and reads the script's verdict; says PASSED for NAME if it is a pass.
status=0
check_page() {
  local dom="$work/dom-${1#--}.html" verdict
  headless_chromium "$work" --dump-dom "file://$2" >"$dom"
  verdict=$(grep -oE 'VERDICT (PASS|FAIL [^<]*) END' "$dom" | tail -1)
  if [ "$verdict" != "VERDICT PASS END" ]; then
    echo "FAIL ($1): ${verdict:-no verdict; see $work/chromium.log}" >&2
    status=1
  else
    echo "$1: $3"
  fi
}

for order in asc desc; do
  rm -f "$log.htm"
  "$batch" "--$order" "$log" >"$work/batch.out" 2>&1 ||
    fail "tesvon-batch --$order failed: $(cat "$work/batch.out")"
  [ -s "$log.htm" ] || fail "no page written for --$order"
  checked="$work/checked-$order.html"
  { printf '%s\r\n' "$(checker 0)"; cat "$log.htm"; } >"$checked"
  check_page "--$order" "$checked" "every link leads to its target, all text shown, no script ran"
  if [ "$order" = asc ]; then
    cp "$log.htm" "$work/page.htm"
    headless_chromium "$work" --screenshot="$shots/page-in-chromium.png" --window-size=1000,1200 \
      "file://$work/page.htm" >/dev/null
  fi
done
# The same log saved again by an editor in UTF-8 and in EUC-JP. The checking
# script goes right after the page's line that names its encoding, which
# must stay near the top for the browser to honour it.
for encoding in UTF-8 EUC-JP; do
  other="$work/markup & <tags> $encoding.log"
  iconv -f CP932 -t "$encoding" "$log" >"$other" || fail "iconv to $encoding failed"
  rm -f "$other.htm"
  "$batch" --asc "$other" >"$work/batch.out" 2>&1 ||
    fail "tesvon-batch on the $encoding log failed: $(cat "$work/batch.out")"
  grep -q ": $documents 文書" "$work/batch.out" ||
    fail "the $encoding log did not load its $documents documents: $(cat "$work/batch.out")"
  charset=$(sed -n '4p' "$other.htm" | tr -d '\r')
  [ "$charset" = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=$encoding\">" ] ||
    fail "the $encoding page does not name its encoding on its fourth line: $charset"
  checked="$work/checked-$encoding.html"
  { head -n 4 "$other.htm"; printf '%s\r\n' "$(checker 1)"; tail -n +5 "$other.htm"; } >"$checked"
  check_page "$encoding" "$checked" "every link leads to its target, the Japanese shown as written"
done
exit $status
