#!/usr/bin/env bash
# Starts the window program where no window can be shown and checks that it
# says so in one line of the user's language and ends with status 1, instead
# of aborting with a core dump.
#   no_display.sh <tesvon>
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/basics.sh"
program=$1
[ -x "$program" ] || fail "no program at $program"

work=$(mktemp -d)
remove_at_exit "$work"

english='tesvon: needs a graphical session (X11 or Wayland); start it from a desktop'
japanese='tesvon: グラフィカルなセッション（X11 または Wayland）が必要です。デスクトップから起動してください。'

# display | LANG | expected line. ":97" names an X server that does not run
# (no test here starts one on that number).
while IFS='|' read -r display lang expected; do
  rm -f "$work"/*
  (cd "$work" && exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES \
      DISPLAY="$display" LANG="$lang" timeout 30 "$program" >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY='$display' LANG=$lang: status $status, not 1"
  [ ! -s "$work/out" ] || fail "DISPLAY='$display' LANG=$lang: wrote to standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "DISPLAY='$display' LANG=$lang: not one line: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$expected" ] || fail "DISPLAY='$display' LANG=$lang: said: $(cat "$work/err")"
  ls "$work" | grep -q core && fail "DISPLAY='$display' LANG=$lang: left a core dump"
  echo "ok: DISPLAY='$display' LANG=$lang"
done <<CASES
|C.UTF-8|$english
|ja_JP.UTF-8|$japanese
:97|C.UTF-8|$english
:97|ja_JP.UTF-8|$japanese
CASES
