#!/usr/bin/env bash
# check_format.sh <source root> [clang-format]: fails when a C++ source or
# header of the project differs from what clang-format makes of it under the
# root's .clang-format, and prints the differences.
# To put a tree right: clang-format -i $(check_format.sh <root> --list)
set -uo pipefail
root=${1:?usage: check_format.sh <source root> [clang-format | --list]}
tool=${2:-clang-format}
cd "$root" || exit 2

# Every C++ file of the tree, whatever folder it is in, so that a new folder
# is checked from its first file; build trees, git's own files and the fuzz
# corpus (arbitrary bytes) are not sources.
mapfile -d '' files < <(find . \( -path './build*' -o -path ./.git -o -path ./fuzz/corpus \) \
  -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) -print0 |
  sed -z 's|^\./||' | sort -z)
if [ ${#files[@]} -eq 0 ]; then
  echo "no C++ sources found under $root" >&2
  exit 2
fi
if [ "$tool" = --list ]; then
  printf '%s\n' "${files[@]}"
  exit 0
fi
[ -f .clang-format ] || { echo "no .clang-format in $root" >&2; exit 2; }

"$tool" --style=file --dry-run -Werror "${files[@]}"
status=$?
if [ $status -ne 0 ]; then
  echo "formatting differs in the files above; put them right with:" >&2
  echo "  clang-format -i \$(tests/format/check_format.sh . --list)" >&2
fi
exit $status
