#!/usr/bin/env bash
# Starts the built program in its own Xvfb server, waits for its window,
# takes a screenshot of it, opens the help with F1 and takes one of that,
# closes the window as a window manager would and checks that the program
# then ends by itself with status 0.
#   smoke_xvfb.sh <tesvon> <x11_close_window> <screenshot folder>
# Every wait has a time limit, so the test ends whatever the program does.
set -uo pipefail

program=$1
close_window=$2
shots=$3
shot="$shots/tesvon-window.png"

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xdotool xwd convert timeout; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x "$program" ] || fail "no program at $program"
[ -x "$close_window" ] || fail "no helper at $close_window"
mkdir -p "$shots" || fail "cannot create $shots"
rm -f "$shot"

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number within 10 s"
export DISPLAY=":$(head -n1 "$work/display")"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^トルメア$' | head -n1)
[ -n "$window" ] || fail "no window titled トルメア within 20 s; program output: $(cat "$work/program.log")"
echo "window $window on $DISPLAY"

sleep 1  # let the first paint finish before the picture is taken
# xwd rather than ImageMagick's import: after import's capture the program
# now and then missed the close request that followed.
timeout 20 xwd -silent -id "$window" -out "$work/window.xwd" ||
  fail "screenshot failed"
timeout 20 convert "xwd:$work/window.xwd" "$shot" || fail "cannot convert the screenshot"
[ -s "$shot" ] || fail "screenshot is empty"
echo "screenshot: $shot"

# F1 shows the help in a message box of its own, titled like the window;
# its picture is kept too, and Enter closes it again.
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot give the window the focus"
xdotool key F1
help_box=
for _ in $(seq 100); do
  help_box=$(xdotool search --onlyvisible --name '^トルメア$' 2>/dev/null | grep -vx "$window" | head -n1)
  [ -n "$help_box" ] && break
  sleep 0.1
done
[ -n "$help_box" ] || fail "F1 showed no help box within 10 s"
sleep 1  # the box's first paint
timeout 20 xwd -silent -id "$help_box" -out "$work/help.xwd" &&
  timeout 20 convert "xwd:$work/help.xwd" "$shots/tesvon-help.png" ||
  fail "cannot take the help box's screenshot"
echo "screenshot: $shots/tesvon-help.png"
timeout 10 xdotool windowfocus --sync "$help_box" || fail "cannot give the help box the focus"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^トルメア$' 2>/dev/null | grep -qvx "$window" || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^トルメア$' 2>/dev/null | grep -qvx "$window" &&
  fail "the help box stays after Enter"

timeout 10 "$close_window" "$window" || fail "could not ask the window to close"

for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  fail "the program still runs 10 s after its window was closed"
fi
wait "$program_pid"
status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/program.log")"
echo "the program ended with status 0"
