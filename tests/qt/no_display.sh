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

# A runtime folder of the test's own, where no Wayland compositor listens:
# "wayland-99" is not there at all, "wayland-98" is a file left where a
# compositor's socket was (connecting to it is refused, as to a socket whose
# compositor has gone).
runtime=$work/runtime
mkdir -m 700 "$runtime" && : >"$runtime/wayland-98" || fail "cannot make $runtime"

# platform | display | wayland display | LANG | expected line. ":97" names an
# X server that does not run (no test here starts one on that number).
while IFS='|' read -r platform display wayland lang expected; do
  case_name="QT_QPA_PLATFORM='$platform' DISPLAY='$display' WAYLAND_DISPLAY='$wayland' LANG=$lang"
  rm -f "$work"/out "$work"/err "$work"/core*
  setting=(-u QT_QPA_PLATFORM)
  [ -z "$platform" ] || setting=(QT_QPA_PLATFORM="$platform")
  (cd "$work" && exec env -u LC_ALL -u LC_MESSAGES -u XDG_SESSION_TYPE "${setting[@]}" \
      DISPLAY="$display" WAYLAND_DISPLAY="$wayland" XDG_RUNTIME_DIR="$runtime" LANG="$lang" \
      timeout 30 "$program" >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" -eq 1 ] || fail "$case_name: status $status, not 1: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$case_name: wrote to standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$case_name: not one line: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$expected" ] || fail "$case_name: said: $(cat "$work/err")"
  ls "$work" | grep -q core && fail "$case_name: left a core dump"
  echo "ok: $case_name"
done <<CASES
|||C.UTF-8|$english
|||ja_JP.UTF-8|$japanese
|:97||C.UTF-8|$english
|:97||ja_JP.UTF-8|$japanese
||wayland-99|C.UTF-8|$english
||wayland-99|ja_JP.UTF-8|$japanese
|:97|wayland-98|C.UTF-8|$english
wayland||wayland-98|ja_JP.UTF-8|$japanese
xcb|:97||C.UTF-8|$english
CASES
