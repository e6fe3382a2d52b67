# shellcheck shell=bash
# Sourced by the tests that run Windows programs under Wine: Wine's own
# programs, the prefix the runner (cmake/run-under-wine.sh) uses, its server
# started again for the test's display, and paths as Windows programs see
# them.
. "$(dirname "${BASH_SOURCE[0]}")/basics.sh"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# The same as the runner's: no menu entries made behind the test's back.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# need_wine_prefix: wine_prefix is the prefix the runner uses, which the
# test is told in TESVON_WINEPREFIX.
need_wine_prefix() {
  wine_prefix=${TESVON_WINEPREFIX:-}
  [ -n "$wine_prefix" ] || fail "set TESVON_WINEPREFIX to the prefix the runner uses"
}

# wine_server_for_display: Wine's services (its clipboard among them) talk
# to the display of the program that started them, so the prefix's server
# is stopped and they start again, for this test's DISPLAY. When the test
# ends the server stops with them: none may outlive the display.
wine_server_for_display() {
  need_wine_prefix
  at_exit 'WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null'
  WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null
  WINEPREFIX="$wine_prefix" "$wineserver" -w 2>/dev/null
}

# windows_path PATH: PATH as a Windows program under Wine names it: the
# drive Wine gives the root, and backslashes.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
