#!/usr/bin/env bash
# The installer for Windows under Wine: a silent install puts both programs,
# the README, the licence and its log under Program Files, the Start-menu shortcuts
# トルメア and its README, the entry Windows lists among installed programs
# and the folder at the end of the PATH of all users, so that a new Command
# Prompt runs tesvon-batch.exe in any folder; the installed window starts and
# shows itself; a silent uninstall removes every one of those again, and of
# the PATH exactly the entry it added.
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
readme="$wine_prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/トルメア README.lnk"
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesvon'
installed=(tesvon.exe tesvon-batch.exe README-Windows.txt LICENSE.txt uninstall.exe install.log)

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
rm -rf "$folder" "$shortcut" "$readme"
registry delete "$key" /f >/dev/null

# The PATH of all users, as the registry holds it.
system_path() { registry query "$environment" /v PATH | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'; }
set_system_path() { registry add "$environment" /v PATH /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
original_path=$(system_path)
[ -n "$original_path" ] || fail "cannot read the PATH of all users"
at_exit 'set_system_path "$original_path"'
# Entries the user had: one the install folder starts as, one inside it
# spelled in capitals; neither may go. (No empty entry: Wine's cmd stops
# looking through PATH at one.)
before="$original_path;C:\Program Files\Tes;C:\PROGRAM FILES\TESVON\old;C:\tools"
set_system_path "$before"

timeout 120 "$runner" "$installer" /S || fail "the silent install failed"
for file in "${installed[@]}"; do
  [ -s "$folder/$file" ] || fail "the install has no $file"
done
[ "$(find "$folder" -type f | wc -l)" -eq "${#installed[@]}" ] ||
  fail "the install holds more than expected: $(find "$folder" -type f)"
[ -s "$shortcut" ] || fail "no Start-menu shortcut トルメア"
[ -s "$readme" ] || fail "no Start-menu shortcut to the README"
after=$(system_path)
[ "$after" = "$before;C:\Program Files\Tesvon" ] ||
  fail "the PATH of all users is not the one before and the install folder: $after"
# A new Command Prompt, in another folder, finds the program by the PATH.
version=$(WINEPREFIX="$wine_prefix" WINEDEBUG=-all "$wine" cmd /c 'cd /d C:\windows && tesvon-batch.exe --version' </dev/null 2>&1 | tr -d '\r')
[[ "$version" == "tesvon-batch "[0-9]* ]] ||
  fail "tesvon-batch.exe --version in a new Command Prompt said: $version"
echo "after the silent install, in C:\windows: $version"
echo "PATH of all users after it: $after"
# An entry the user adds later stays when the uninstaller takes its own.
set_system_path "$after;C:\later"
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
[ ! -e "$readme" ] || fail "the uninstall left the README's shortcut"
after=$(system_path)
[ "$after" = "$before;C:\later" ] ||
  fail "the uninstall did not take exactly its entry out of PATH: $after"
echo "PATH of all users after the uninstall: $after"
# The entry goes last.
entry_gone() { ! registry query "$key" >/dev/null; }
wait_until 20 entry_gone || fail "the uninstall left the registry entry"
echo "installed, started and removed: $(basename "$installer")"
