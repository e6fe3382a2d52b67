#!/usr/bin/env bash
# check_names.sh <source root> <build tree> [clang-tidy]: fails when a name in
# the program's code (every folder but tests/) breaks the naming rule of
# HACKING.md, as the top .clang-tidy states it, and prints each offending
# name with its place. The build tree's compile_commands.json says how each
# file is compiled, so a native tree holds the files for Linux to the rule and
# the Windows cross-build's tree those for Windows (win32/, *_windows.cpp and
# the _WIN32 branches).
set -uo pipefail
root=${1:?usage: check_names.sh <source root> <build tree> [clang-tidy]}
build=${2:?usage: check_names.sh <source root> <build tree> [clang-tidy]}
tool=${3:-clang-tidy}
[ -f "$build/compile_commands.json" ] || { echo "no compile_commands.json in $build" >&2; exit 2; }
cd "$root" || exit 2

# The program's sources in the build's list: generated files and tests are
# not held to it.
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$PWD/(platform|text|log|export|ui|batch|qt|win32|bench|fuzz)/" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "no sources of the program found in $build/compile_commands.json" >&2
  exit 2
fi

# The compiler's own warnings are the build's business, not this check's;
# without -w, a flag only GCC knows (as the sanitizer builds give) would stop
# clang.
extra=(--extra-arg=-w)
# A cross-compiler's files are read as that compiler's target sees them, with
# its own C++ library: clang finds neither by itself.
compiler=$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$build/compile_commands.json" | head -n 1)
if [ -n "$compiler" ] && [[ $compiler == *mingw32* ]]; then
  extra+=("--extra-arg=--target=$("$compiler" -dumpmachine)")
  while read -r dir; do
    extra+=("--extra-arg=-isystem$dir")
  done < <("$compiler" -xc++ -E -v - </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./{s/^ \(\/.*\/c++.*\)/\1/p}')
fi

# Two at a time: the machines that run the tests have two cores.
printf '%s\0' "${files[@]}" |
  xargs -0 -n 8 -P 2 "$tool" --quiet -p "$build" "${extra[@]}" 2>/dev/null >"$build/names-check.txt"
status=$?
if grep -q 'readability-identifier-naming' "$build/names-check.txt"; then
  # A header's name is told once, however many files include it.
  grep -A2 'readability-identifier-naming' "$build/names-check.txt" |
    awk '/readability-identifier-naming/ { shown = !seen[$0]++ } shown && !/^--$/' >&2
  echo "names break the rule in HACKING.md (\"Names\"); see the lines above" >&2
  exit 1
fi
[ $status -eq 0 ] || { cat "$build/names-check.txt" >&2; exit 1; }
exit 0
