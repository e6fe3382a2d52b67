# shellcheck shell=bash
# Sourced by the tests that drive windows: an X server of the test's own, so
# that tests run side by side (ctest -j) never share a display; finding a
# window, taking its picture, and the clipboard. Every wait has a limit.
. "$(dirname "${BASH_SOURCE[0]}")/basics.sh"
x_server_pid=
clipboard_pid=

# start_x_display WIDTHxHEIGHT: starts Xvfb on a display nobody uses (the
# server picks a free number itself and reports it once it accepts clients),
# exports DISPLAY for it, and stops it when the test ends.
start_x_display() {
  local folder
  folder=$(mktemp -d) || fail "cannot create a temporary folder"
  remove_at_exit "$folder"
  run_in_background x_server_pid Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp \
    3>"$folder/display" 2>"$folder/xvfb.log"
  x_display_reported() {
    [ -s "$folder/display" ] && return 0
    ended "$x_server_pid" && fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
    return 1
  }
  wait_until 10 x_display_reported || fail "Xvfb gave no display number within 10 s"
  export DISPLAY=":$(head -n1 "$folder/display")"
  unset WAYLAND_DISPLAY
}

# find_window TITLE SECONDS: prints the first visible window titled exactly
# TITLE, waiting up to SECONDS for one; prints nothing if none comes.
find_window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}

# screenshot WINDOW FILE.png: the window's picture as it is on the display.
# xwd rather than ImageMagick's import: after import's capture a program now
# and then missed the close request that followed.
screenshot() {
  local raw status=0
  raw=$(mktemp) || return 1
  timeout 20 xwd -silent -id "$1" -out "$raw" && timeout 20 convert "xwd:$raw" "$2" &&
    [ -s "$2" ] || status=1
  rm -f "$raw"
  return $status
}

# offer_clipboard FILE: the display's clipboard holds FILE's text, offered
# by xclip until withdraw_clipboard or the end of the test.
offer_clipboard() {
  local text
  text=$(cat "$1")
  run_in_background clipboard_pid xclip -quiet -selection clipboard -i "$1" >/dev/null 2>&1
  clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$text" ]; }
  wait_until 10 clipboard_holds || fail "the clipboard does not hold $1 within 10 s"
}
withdraw_clipboard() {
  [ -z "$clipboard_pid" ] || kill "$clipboard_pid" 2>/dev/null
  clipboard_pid=
}
