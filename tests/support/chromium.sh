# shellcheck shell=bash
# Sourced by the tests that open pages in a real browser: headless Chromium
# on a closed network, with a fresh profile each time.
. "$(dirname "${BASH_SOURCE[0]}")/basics.sh"

# headless_chromium WORK ARGS...: Chromium with ARGS; its profile is made in
# WORK and its messages are added to WORK/chromium.log. No background
# connections, and no sandbox, which fails when the tests run as root.
headless_chromium() {
  local work=$1 profile
  shift
  profile=$(mktemp -d "$work/profile.XXXXXX") || fail "cannot create a profile in $work"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic \
    --no-first-run --disable-background-networking --disable-component-update \
    --disable-sync --disable-extensions --user-data-dir="$profile" "$@" \
    2>>"$work/chromium.log"
}
