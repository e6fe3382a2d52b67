#!/usr/bin/env bash
# The pictures of the README: the page of docs/example.log, a short forum
# log in Shift_JIS, as headless Chromium shows it. The test converts the log
# as a user would and checks what a reader of the README is promised: five
# documents, each index entry linking to its section and back. The picture goes to
# the screenshot folder; ./build.sh test copies it into docs/ when it
# changed.
#   example_page.sh <tesvon-batch> <example log> <work folder> <screenshot folder>
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/chromium.sh"

batch=$1
example=$2
work=$3
shots=$4

need_tools chromium timeout
[ -x "$batch" ] || fail "no program at $batch"
[ -f "$example" ] || fail "no example log at $example"
rm -rf "$work" && mkdir -p "$work" "$shots" || fail "cannot create $work"

log="$work/forum-sample.log"
cp "$example" "$log" || fail "cannot copy the example log"
"$batch" --desc --width 40 "$log" >"$work/batch.out" 2>&1 ||
  fail "tesvon-batch failed: $(cat "$work/batch.out")"
grep -q ": 5 文書" "$work/batch.out" || fail "the example did not load 5 documents: $(cat "$work/batch.out")"
# Each index entry links to its section, and each section back to it.
[ "$(grep -a -c '<A HREF = "#' "$log.htm")" -eq 10 ] || fail "the page has not 10 links"
[ "$(grep -a -c '<A NAME *= *"' "$log.htm")" -eq 10 ] || fail "the page has not 10 anchors"

rm -f "$shots/example-page.png"
headless_chromium "$work" --hide-scrollbars --window-size=800,560 \
  --screenshot="$shots/example-page.png" "file://$log.htm" >/dev/null
[ -s "$shots/example-page.png" ] || fail "no screenshot; see $work/chromium.log"
echo "example page: 5 documents, 10 links; picture in $shots/example-page.png"
