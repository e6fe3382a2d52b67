#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix of its own in the build
# folder, so tests neither use nor change the user's ~/.wine:
#   run-under-wine.sh PROGRAM.exe ARGS...
# The prefix is made on first use (slow: Wine sets up a whole C: drive) and
# kept; a wine server stays up a while after each run so the next starts fast.
# Console programs need no display.
set -euo pipefail

program=$(realpath "$1")
shift
case "$program" in
  */bin/*) build=${program%/bin/*} ;;
  *) build=$(dirname "$program") ;;
esac

export WINEPREFIX=${TESVON_WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would ask to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names Unix files in the locale's charset; UTF-8 keeps Japanese names.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

if [ ! -f "$WINEPREFIX/.tesvon-ready" ]; then
  mkdir -p "$WINEPREFIX"
  # Two tests may start at once; one makes the prefix, the other waits.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.tesvon-ready" ]; then
    # wineboot reports a missing 32-bit part, which console programs do not
    # need; the prefix is good once its registry is written.
    "$wine" wineboot --init >/dev/null 2>&1 </dev/null || true
    "$wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot failed for $WINEPREFIX" >&2; exit 1; }
    touch "$WINEPREFIX/.tesvon-ready"
  fi
  exec 9>&-
fi

"$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
exec "$wine" "$program" "$@"
