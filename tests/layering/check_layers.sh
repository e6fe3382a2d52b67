#!/usr/bin/env bash
# check_layers.sh <source root>: fails when an include crosses the layers.
#   - The core is text, then platform, then log, then export; ui sits on the
#     core. A file may include headers of its own layer and of the layers
#     below it, never above.
#   - text/ is bytes in memory and nothing else: besides its own headers it
#     includes only the standard library and the compiler's vector
#     intrinsics, never a header of the system (unistd.h, windows.h,
#     sys/..., iconv.h, ...), so every layer may build on it.
#   - The front-ends sit on ui: the Qt window (qt/), a Windows window (win32/)
#     and the batch tool (batch/); none includes another. fuzz uses the core
#     and ui only; bench too, and the batch tool's own parts it times (the
#     archive's catalogue); tests may include anything.
#   - Qt is included only in qt/ and in its tests, tests/qt/.
#   - Windows' own headers (windows.h, shellapi.h, ...) are included only in
#     win32/, in the Windows tests (tests/windows/) and in files named for
#     Windows (NAME_windows.cpp, windows_NAME.h, NAME_windows_test.cpp), and
#     never in ui/, whose point is to hold no toolkit.
#   - platform/system_files.h, the system's calls behind the platform's own
#     rules, is included only in platform/: everything above goes through
#     those rules.
#   - Project headers are named from the top folder ("platform/text.h");
#     a bare or relative name is a second spelling of the include root.
#   - Every top-level folder is one this check knows: a new one must be
#     given its place among the layers here first.
# Prints every offending line as file:line: reason.
set -uo pipefail
root=${1:?usage: check_layers.sh <source root>}
cd "$root" || exit 2

# What each folder may include, as the first folder of the header's path.
allowed_for() {
  case "$1" in
    text) echo "text" ;;
    platform) echo "text platform" ;;
    log) echo "text platform log" ;;
    export) echo "text platform log export" ;;
    ui) echo "text platform log export ui" ;;
    batch) echo "text platform log export ui batch" ;;
    qt) echo "text platform log export ui qt" ;;
    win32) echo "text platform log export ui win32" ;;
    bench) echo "text platform log export ui batch bench" ;;
    fuzz) echo "text platform log export ui fuzz" ;;
    tests) echo "text platform log export ui batch qt win32 bench tests" ;;
  esac
}
code_folders="text platform log export ui batch qt win32 bench fuzz tests"
# Folders without the program's code: build files, packaging, the pictures
# of the README, the build tree.
other_folders="cmake packaging docs build"

qt_include='^[<"](Qt[A-Za-z]*/|Q[A-Za-z0-9]+[>"]|q[a-z0-9_]+\.h[>"])'
# What text/ may include besides its own headers: the C++ standard library
# (<string>, <cstdint>, ...: no extension, no folder; <cstring> rather than
# <string.h>) and the compiler's vector intrinsics.
text_system_include='^<([a-z_0-9]+|[a-z0-9]*intrin\.h|arm_neon\.h)>'
windows_include='^[<"]([Ww]indows|[Ww]in[a-z0-9]+|shellapi|shlobj|shlwapi|commdlg|commctrl|objbase|ole2)\.h[>"]'
failures=0
report() {
  echo "$1" >&2
  failures=$((failures + 1))
}

for folder in */; do
  folder=${folder%/}
  [[ " $code_folders $other_folders " == *" $folder "* ]] ||
    report "$folder/: a top-level folder the layer check does not know; give it its layer in ${BASH_SOURCE[0]##*/}"
done

for folder in $code_folders; do
  [ -d "$folder" ] || continue
  allowed=" $(allowed_for "$folder") "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    # The included name with its delimiters: <...> or "...".
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$ ]] || continue
    name=${BASH_REMATCH[1]}
    if [[ "$folder" == text && "$name" == \<* && ! "$name" =~ $text_system_include ]]; then
      report "$file:$line: includes ${name%%>*}> in text/, which knows no system (only the C++ standard library and vector intrinsics)"
      continue
    fi
    if [[ "$name" =~ $qt_include ]]; then
      case "$file" in
        qt/* | tests/qt/*) ;;
        *) report "$file:$line: includes Qt ($name) outside qt/" ;;
      esac
      continue
    fi
    if [[ "$name" =~ $windows_include ]]; then
      base=${file##*/}
      if [[ "$file" == ui/* ]]; then
        report "$file:$line: includes Windows ($name) in ui/, which holds no toolkit"
      elif [[ "$file" != win32/* && "$file" != tests/windows/* &&
              ! "${base%%.*}" =~ (^|_)windows(_|$) ]]; then
        report "$file:$line: includes Windows ($name) outside win32/, tests/windows/ and the files named for Windows"
      fi
      continue
    fi
    [[ "$name" == \"* ]] || continue
    path=${name#\"}
    path=${path%%\"*}
    case "$path" in
      # Files moc generates beside the object they belong to.
      *.moc) continue ;;
    esac
    top=${path%%/*}
    if [[ "$path" != */* || "$top" == "." || "$top" == ".." ]]; then
      report "$file:$line: \"$path\" is not named from the top folder"
    elif [[ "$allowed" != *" $top "* ]]; then
      report "$file:$line: $folder/ includes $path, of a layer it may not use"
    elif [[ "$path" == platform/system_files.h && "$folder" != platform ]]; then
      report "$file:$line: includes the system's calls ($path), which only platform/ uses"
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.xpm' --include='*.rc' \
             '^[[:space:]]*#[[:space:]]*include' "$folder")
done

# Code in a folder that holds none.
for folder in $other_folders; do
  [ -d "$folder" ] && [ "$folder" != build ] || continue
  while IFS= read -r file; do
    report "$file: C++ in $folder/, which is no layer"
  done < <(find "$folder" -name '*.cpp' -o -name '*.h')
done

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) or folder(s) cross the layers" >&2
  exit 1
fi
echo "every include keeps to its layer"
