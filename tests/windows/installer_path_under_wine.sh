#!/usr/bin/env bash
# The installer and the PATH of all users, whatever its shape: no value, an
# empty one, values around the 1,024 characters the installer's own strings
# hold, and up to the system's 32,767. Each is installed and uninstalled
# silently: the install adds exactly its folder at the end, keeping the
# value's type and its unexpanded %SystemRoot% entries; the uninstall leaves
# the value exactly as it was. A PATH with no room left for the folder is
# not touched: the install ends with status 3 and its log says why.
#   installer_path_under_wine.sh INSTALLER REGISTRY_PATH WINE_RUNNER WORK
# REGISTRY_PATH is tests/windows/registry_path.cpp, which sets and reads the
# value exactly.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/x_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine.sh"

installer=$(realpath -m "$1")
registry_path=$(realpath -m "$2")
runner=$(realpath -m "$3")
work=$(realpath -m "$4")
need_wine_prefix
need_tools Xvfb timeout cmp iconv
[ -f "$installer" ] || fail "no installer at $installer"

folder="$wine_prefix/drive_c/Program Files/Tesvon"
entry='C:\Program Files\Tesvon'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesvon'

rm -rf "$work"
mkdir -p "$work" || fail "cannot create $work"
start_x_display 1024x768
wine_server_for_display

registry() { WINEPREFIX="$wine_prefix" WINEDEBUG=-all "$wine" reg "$@" </dev/null 2>/dev/null; }
# The Wine side names files by their Windows names.
get_path() { "$runner" "$registry_path" get "$(windows_path "$1")" </dev/null 2>/dev/null; }
set_path() { "$runner" "$registry_path" set "$1" "$(windows_path "$2")" </dev/null 2>/dev/null; }
delete_path() { "$runner" "$registry_path" delete </dev/null 2>/dev/null; }
# The value's length in characters, after the line with its type.
value_length() {
  if [ "$(head -n1 "$1")" = none ]; then echo none; else tail -n +2 "$1" | wc -m; fi
}

# The uninstaller runs a copy of itself and returns at once; the copy takes
# the entry out of PATH, then removes the files and, last, its registry
# entry, which is waited for.
entry_gone() { ! registry query "$key" >/dev/null && [ ! -e "$folder" ]; }
wine_programs() { pgrep -af '\.exe' | grep -v -e wineserver -e pgrep || true; }
# A failed uninstall says what it left and what was still running.
uninstall_left() {
  echo "left: $(find "$folder" 2>/dev/null | tr '\n' ' ')"
  registry query "$key" >/dev/null && echo "the uninstall entry is still in the registry"
  echo "still running: $(wine_programs)"
}
uninstall() {
  timeout 60 "$runner" "$folder/uninstall.exe" /S </dev/null 2>/dev/null || return 1
  wait_until 120 entry_gone
}
# An installation a failed run left behind goes first.
[ -x "$folder/uninstall.exe" ] && uninstall
rm -rf "$folder"
registry delete "$key" /f >/dev/null

get_path "$work/original" || fail "cannot read the PATH of all users"
restore() {
  if [ "$(head -n1 "$work/original")" = none ]; then
    delete_path
  else
    tail -n +2 "$work/original" >"$work/original.value"
    set_path "$(head -n1 "$work/original")" "$work/original.value"
  fi
}
at_exit restore

# A PATH of exactly N characters as users' systems hold them: the system's
# folders unexpanded, then folders of programs.
path_of_length() {
  local n=$1 value='%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\System32\Wbem' i=0
  while ((${#value} + 40 < n)); do
    value+=";C:\\Program Files\\Tool $i\\bin"
    i=$((i + 1))
  done
  local pad=$((n - ${#value} - 4))
  value+=";C:\\"
  while ((pad > 0)); do
    value+=x
    pad=$((pad - 1))
  done
  printf '%s' "$value"
}

# shape: a name, the type and the value's length ("none" for no value).
# 32,750 characters leave no room for the folder within 32,767.
shapes=(
  "none none" "empty REG_EXPAND_SZ 0" "974 REG_EXPAND_SZ 974" "975 REG_EXPAND_SZ 975"
  "998 REG_EXPAND_SZ 998" "1023 REG_EXPAND_SZ 1023" "1024 REG_EXPAND_SZ 1024"
  "2000 REG_SZ 2000" "8000 REG_EXPAND_SZ 8000" "32000 REG_EXPAND_SZ 32000"
  "32750 REG_EXPAND_SZ 32750"
)
table="shape   before  installed  uninstalled"
failures=0
for shape in "${shapes[@]}"; do
  read -r name type length <<<"$shape"
  at="$work/$name"
  mkdir -p "$at"
  if [ "$type" = none ]; then
    delete_path || fail "cannot delete PATH"
  else
    [ "$length" = 0 ] && : >"$at/value" || path_of_length "$length" >"$at/value"
    set_path "$type" "$at/value" || fail "cannot set a PATH of $length characters"
  fi
  get_path "$at/before" || fail "cannot read PATH back"
  [ "$type" = none ] || [ "$(value_length "$at/before")" = "$length" ] ||
    fail "the PATH set is $(value_length "$at/before") characters, not $length"

  timeout 120 "$runner" "$installer" /S </dev/null 2>/dev/null
  install_status=$?
  get_path "$at/installed" || fail "cannot read PATH after installing"
  # What the install should have left: the folder at the end, with the type
  # the value had, or a new REG_EXPAND_SZ value of the folder alone.
  if [ "$name" = 32750 ]; then
    cp "$at/before" "$at/expected"
    [ "$install_status" = 3 ] ||
      { echo "FAIL: $name: the install ended with $install_status, not 3" >&2; failures=$((failures + 1)); }
    iconv -f UTF-16 -t UTF-8 "$folder/install.log" 2>/dev/null | grep -q -e 'too long' -e '長すぎる' ||
      { echo "FAIL: $name: the install log does not say PATH is too long" >&2; failures=$((failures + 1)); }
  else
    [ "$install_status" = 0 ] ||
      { echo "FAIL: $name: the install ended with $install_status" >&2; failures=$((failures + 1)); }
    if [ "$type" = none ]; then
      printf 'REG_EXPAND_SZ\n%s' "$entry" >"$at/expected"
    elif [ "$length" = 0 ]; then
      printf '%s\n%s' "$type" "$entry" >"$at/expected"
    else
      { cat "$at/before"; printf ';%s' "$entry"; } >"$at/expected"
    fi
  fi
  cmp -s "$at/expected" "$at/installed" ||
    { echo "FAIL: $name: after the install PATH is not what was expected" >&2; failures=$((failures + 1)); }

  uninstall || fail "$name: the uninstall failed or did not end in 120 s; $(uninstall_left)"
  get_path "$at/uninstalled" || fail "cannot read PATH after uninstalling"
  cmp -s "$at/before" "$at/uninstalled" ||
    { echo "FAIL: $name: after the uninstall PATH is not what it was" >&2; failures=$((failures + 1)); }
  table+=$'\n'"$(printf '%-7s %6s %10s %12s' "$name" "$(value_length "$at/before")" \
    "$(value_length "$at/installed")" "$(value_length "$at/uninstalled")")"
done
echo "$table"
[ "$failures" = 0 ] || fail "$failures of the PATH shapes went wrong"
echo "every PATH shape installed and uninstalled as it should"
