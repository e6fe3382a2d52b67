#!/usr/bin/env bash
# The installer for Windows under Wine: a silent install puts both programs,
# the README and the licence under Program Files, the Start-menu shortcut
# トルメア and the entry Windows lists among installed programs; the installed
# window starts and shows itself; a silent uninstall removes every one of
# those again.
#   installer_under_wine.sh INSTALLER WINE_RUNNER WORK
set -uo pipefail

installer=$(realpath -m "$1")
runner=$(realpath -m "$2")
work=$(realpath -m "$3")
prefix=${TESVON_WINEPREFIX:?set TESVON_WINEPREFIX to the prefix the runner uses}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in Xvfb xdotool timeout; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -f "$installer" ] || fail "no installer at $installer"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

folder="$prefix/drive_c/Program Files/Tesvon"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/トルメア.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesvon'
installed=(tesvon.exe tesvon-batch.exe README-Windows.txt LICENSE.txt uninstall.exe)

rm -rf "$work"
mkdir -p "$work"
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number within 10 s"
export DISPLAY=":$(head -n1 "$work/display")"
WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null

# The prefix is made by the runner on first use; `reg` runs in it.
registry() { WINEPREFIX="$prefix" WINEDEBUG=-all "$wine" reg "$@" </dev/null 2>/dev/null; }
# A run that failed halfway leaves its installation; start without it.
timeout 120 "$runner" "$installer" /S 2>/dev/null || true
[ -x "$folder/uninstall.exe" ] && timeout 60 "$runner" "$folder/uninstall.exe" /S
for _ in $(seq 300); do
  [ ! -e "$folder" ] && break
  sleep 0.1
done
rm -rf "$folder" "$shortcut"
registry delete "$key" /f >/dev/null

timeout 120 "$runner" "$installer" /S || fail "the silent install failed"
for file in "${installed[@]}"; do
  [ -s "$folder/$file" ] || fail "the install has no $file"
done
[ "$(find "$folder" -type f | wc -l)" -eq "${#installed[@]}" ] ||
  fail "the install holds more than expected: $(find "$folder" -type f)"
[ -s "$shortcut" ] || fail "no Start-menu shortcut トルメア"
registry query "$key" >"$work/key.txt" || fail "no uninstall entry in the registry"
for value in DisplayName DisplayVersion UninstallString QuietUninstallString DisplayIcon; do
  grep -q "$value" "$work/key.txt" || fail "the uninstall entry has no $value: $(cat "$work/key.txt")"
done
grep -q 'uninstall.exe' "$work/key.txt" || fail "the uninstall entry does not name uninstall.exe"

# The installed window starts and shows itself; Alt+F, X ends it.
"$runner" "$folder/tesvon.exe" >"$work/program.log" 2>&1 &
program_pid=$!
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^トルメア$' | head -n1)
[ -n "$id" ] || fail "the installed tesvon.exe showed no window: $(cat "$work/program.log")"
sleep 1
xdotool key alt+f x
for _ in $(seq 200); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the installed window did not end on ﾌｧｲﾙ → 終了"
program_pid=

# The uninstaller runs a copy of itself and returns at once; the copy
# removes the files.
timeout 60 "$runner" "$folder/uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 300); do
  [ ! -e "$folder" ] && break
  sleep 0.1
done
[ ! -e "$folder" ] || fail "the uninstall left $(find "$folder")"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu shortcut"
# The entry goes last.
for _ in $(seq 50); do
  registry query "$key" >/dev/null || break
  sleep 0.2
done
! registry query "$key" >/dev/null || fail "the uninstall left the registry entry"
echo "installed, started and removed: $(basename "$installer")"
