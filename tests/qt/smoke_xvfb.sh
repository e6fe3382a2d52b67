#!/usr/bin/env bash
# Starts the built program in its own Xvfb server, waits for its window,
# takes a screenshot of it, opens the help with F1 and takes one of that,
# closes the window as a window manager would and checks that the program
# then ends by itself with status 0.
#   smoke_xvfb.sh <tesvon> <x11_close_window> <screenshot folder>
# Every wait has a time limit, so the test ends whatever the program does.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/x_display.sh"

program=$1
close_window=$2
shots=$3
shot="$shots/tesvon-window.png"

need_tools Xvfb xdotool xwd convert timeout
[ -x "$program" ] || fail "no program at $program"
[ -x "$close_window" ] || fail "no helper at $close_window"
mkdir -p "$shots" || fail "cannot create $shots"
rm -f "$shot"

work=$(mktemp -d)
remove_at_exit "$work"
start_x_display 800x600
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM

run_in_background program_pid "$program" >"$work/program.log" 2>&1

window=$(find_window トルメア 20)
[ -n "$window" ] || fail "no window titled トルメア within 20 s; program output: $(cat "$work/program.log")"
echo "window $window on $DISPLAY"

sleep 1  # let the first paint finish before the picture is taken
screenshot "$window" "$shot" || fail "screenshot failed"
echo "screenshot: $shot"

# F1 shows the help in a message box of its own, titled like the window;
# its picture is kept too, and Enter closes it again.
other_box() { xdotool search --onlyvisible --name '^トルメア$' 2>/dev/null | grep -vx "$window" | head -n1; }
help_box_shown() {
  help_box=$(other_box)
  [ -n "$help_box" ]
}
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot give the window the focus"
xdotool key F1
wait_until 10 help_box_shown || fail "F1 showed no help box within 10 s"
sleep 1  # the box's first paint
screenshot "$help_box" "$shots/tesvon-help.png" || fail "cannot take the help box's screenshot"
echo "screenshot: $shots/tesvon-help.png"
timeout 10 xdotool windowfocus --sync "$help_box" || fail "cannot give the help box the focus"
xdotool key Return
help_box_gone() { [ -z "$(other_box)" ]; }
wait_until 10 help_box_gone || fail "the help box stays after Enter"

timeout 10 "$close_window" "$window" || fail "could not ask the window to close"

await_end program_pid 10 || fail "the program still runs 10 s after its window was closed"
[ "$end_status" -eq 0 ] || fail "the program ended with status $end_status: $(cat "$work/program.log")"
echo "the program ended with status 0"
