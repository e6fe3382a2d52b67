#!/usr/bin/env bash
# check_layers.sh <source root>: fails when an include crosses the layers.
#   - The core is platform, then log, then export; a file may include
#     headers of its own layer and of the layers below it, never above.
#   - batch, app and win32 (the window on Windows) sit on the core and
#     never include each other; bench and fuzz use the core only; tests may
#     include anything.
#   - Only app/ and the window tests in tests/app/ include Qt.
#   - Project headers are named from the top folder ("platform/text.h");
#     a bare or relative name is a second spelling of the include root.
# Prints every offending line as file:line: reason.
set -uo pipefail
root=${1:?usage: check_layers.sh <source root>}
cd "$root" || exit 2

# What each folder may include, as the first folder of the header's path.
allowed_for() {
  case "$1" in
    platform) echo "platform" ;;
    log) echo "platform log" ;;
    export) echo "platform log export" ;;
    ui) echo "platform log export ui" ;;
    batch) echo "platform log export ui batch" ;;
    app) echo "platform log export ui app" ;;
    win32) echo "platform log export ui win32" ;;
    bench) echo "platform log export ui bench" ;;
    fuzz) echo "platform log export ui fuzz" ;;
    tests) echo "platform log export ui batch app win32 bench tests" ;;
  esac
}

qt_include='^[<"](Qt[A-Za-z]*/|Q[A-Za-z0-9]+[>"]|q[a-z0-9_]+\.h[>"])'
failures=0
report() {
  echo "$1" >&2
  failures=$((failures + 1))
}

for folder in platform log export ui batch app win32 bench fuzz tests; do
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
    if [[ "$name" =~ $qt_include ]]; then
      case "$file" in
        app/* | tests/app/*) ;;
        *) report "$file:$line: includes Qt ($name) outside app/" ;;
      esac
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
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.xpm' \
             '^[[:space:]]*#[[:space:]]*include' "$folder")
done

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) cross the layers" >&2
  exit 1
fi
echo "every include keeps to its layer"
