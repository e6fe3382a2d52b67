#!/usr/bin/env bash
# The installer for Windows under Wine: a silent install puts both programs,
# the README and the licence under Program Files, the Start-menu shortcut
# トルメア and the entry Windows lists among installed programs; the installed
# window starts and shows itself; a silent uninstall removes every one of
# those again.
#   installer_under_wine.sh INSTALLER WINE_RUNNER WORK
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/x_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

installer=$(realpath -m "$1")
runner=$(realpath -m "$2")
work=$(realpath -m "$3")
need_wine_prefix

need_tools Xvfb xdotool timeout
[ -f "$installer" ] || fail "no installer at $installer"

folder="$wine_prefix/drive_c/Program Files/Tesvon"
shortcut="$wine_prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/トルメア.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesvon'
installed=(tesvon.exe tesvon-batch.exe README-Windows.txt LICENSE.txt uninstall.exe)

rm -rf "$work"
mkdir -p "$work" || fail "cannot create $work"
start_x_display 1024x768
wine_server_for_display

# The prefix is made by the runner on first use; `reg` runs in it.
registry() { WINEPREFIX="$wine_prefix" WINEDEBUG=-all "$wine" reg "$@" </dev/null 2>/dev/null; }
# The uninstaller runs a copy of itself and returns at once; the copy
# removes the files. It is normally done within a second, but a run just
# after a long build once failed after some 40 s, most likely on a 30 s wait
# for it: the limits are wide, a copy still at work is waited for rather than
# raced (it would go on removing files of the next install), and a failure
# names the Windows programs still running.
folder_gone() { [ ! -e "$folder" ]; }
wine_programs() { pgrep -af '\.exe' | grep -v -e wineserver -e 'pgrep' || true; }
# A run that failed halfway leaves its installation; start without it.
timeout 120 "$runner" "$installer" /S 2>/dev/null || true
if [ -x "$folder/uninstall.exe" ]; then
  timeout 60 "$runner" "$folder/uninstall.exe" /S
  wait_until 120 folder_gone ||
    fail "an earlier installation was not removed in 120 s; still running: $(wine_programs)"
fi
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
run_in_background program_pid "$runner" "$folder/tesvon.exe" >"$work/program.log" 2>&1
id=$(find_window トルメア 60)
[ -n "$id" ] || fail "the installed tesvon.exe showed no window: $(cat "$work/program.log")"
sleep 1
xdotool key alt+f x
await_end program_pid 20 || fail "the installed window did not end on ﾌｧｲﾙ → 終了"

timeout 60 "$runner" "$folder/uninstall.exe" /S || fail "the silent uninstall failed"
wait_until 120 folder_gone ||
  fail "the uninstall left $(find "$folder"); still running: $(wine_programs)"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu shortcut"
# The entry goes last.
entry_gone() { ! registry query "$key" >/dev/null; }
wait_until 20 entry_gone || fail "the uninstall left the registry entry"
echo "installed, started and removed: $(basename "$installer")"
