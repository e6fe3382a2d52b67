#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix of its own in the build
# folder, so tests neither use nor change the user's ~/.wine:
#   run-under-wine.sh PROGRAM.exe ARGS...
# The prefix is made on first use (slow: Wine sets up a whole C: drive) and
# kept; a wine server stays up a while after each run so the next starts fast.
# Console programs need no display; windows need DISPLAY set, and the prefix
# is made ready for them too (fonts for Japanese text, no window manager
# expected, no crash dialog).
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
# No winemenubuilder either: it turns the installer's Start-menu shortcuts into
# menu entries of the Linux desktop, in the home folder of whoever runs the
# tests, and reads the programs for their icons in the background, which can
# hold a file the uninstaller is about to delete.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine names Unix files in the locale's charset; UTF-8 keeps Japanese names.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
here=$(dirname "$(realpath "$0")")
settings="$here/wine-prefix.reg"
# The prefix is made again when its settings change.
ready="$WINEPREFIX/.tesvon-ready-$(cksum <"$settings" | cut -d' ' -f1)"

if [ ! -f "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  # Two tests may start at once; one makes the prefix, the other waits.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$ready" ]; then
    rm -f "$WINEPREFIX"/.tesvon-ready*
    # wineboot reports a missing 32-bit part, which these programs do not
    # need; the prefix is good once its registry is written.
    "$wine" wineboot --init >/dev/null 2>&1 </dev/null || true
    "$wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot failed for $WINEPREFIX" >&2; exit 1; }
    # Wine's own fonts (fonts-wine) and the Japanese one where Windows keeps
    # fonts; the registry links the window faces to the Japanese one.
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for font in /usr/share/wine/fonts/* /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc; do
      [ -e "$font" ] && ln -sf "$font" "$fonts/"
    done
    # Windows reads a .reg file with Japanese names as UTF-16 with its mark.
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$settings"; } >"$WINEPREFIX/drive_c/tesvon-settings.reg"
    "$wine" regedit /S 'C:\tesvon-settings.reg' >/dev/null 2>&1 </dev/null ||
      { echo "cannot import $settings into $WINEPREFIX" >&2; exit 1; }
    "$wineserver" -w
    touch "$ready"
  fi
  exec 9>&-
fi

# Wine starts its background services with the first program; they would
# inherit this program's output and keep a test waiting for it to close long
# after the program ended. So the server and its services are started first,
# from a program whose output goes nowhere.
"$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
exec "$wine" "$program" "$@"
