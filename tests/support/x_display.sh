# shellcheck shell=bash
# Sourced by the tests that drive windows: an X server of the test's own, so
# that tests run side by side (ctest -j) never share a display; finding a
# window, taking its picture, and the clipboard. Every wait has a limit.
. "$(dirname "${BASH_SOURCE[0]}")/basics.sh"
x_server_pid=
clipboard_pid=

# start_x_display WIDTHxHEIGHT: starts Xvfb on a display nobody uses (the
# server picks a free number itself and reports it once it listens),
# exports DISPLAY for it once a client can connect, and stops it when the
# test ends. A server that reports a number but takes no client is the
# machine's trouble, not the program's: it is stopped, its log shown, and
# a new one started, three times at the most.
start_x_display() {
  local folder attempt
  folder=$(mktemp -d) || fail "cannot create a temporary folder"
  remove_at_exit "$folder"
  x_display_reported() {
    [ -s "$folder/display" ] && return 0
    ended "$x_server_pid" && fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
    return 1
  }
  x_display_takes_clients() { timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1; }
  for attempt in 1 2 3; do
    rm -f "$folder/display"
    run_in_background x_server_pid Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset \
      3>"$folder/display" 2>"$folder/xvfb.log"
    wait_until 10 x_display_reported || fail "Xvfb gave no display number within 10 s"
    export DISPLAY=":$(head -n1 "$folder/display")"
    unset WAYLAND_DISPLAY
    wait_until 10 x_display_takes_clients && return 0
    echo "Xvfb on $DISPLAY takes no client (attempt $attempt); its log: $(cat "$folder/xvfb.log")" >&2
    kill "$x_server_pid" 2>/dev/null || true
    wait "$x_server_pid" 2>/dev/null || true
    x_server_pid=
  done
  fail "no Xvfb took a client in three attempts"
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
