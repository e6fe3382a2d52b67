#!/usr/bin/env bash
# check_names_test.sh <check_names.sh> <.clang-tidy> [clang-tidy]: the names
# check, under the project's own .clang-tidy, must pass a small tree whose
# names keep to the rule and fail each kind of misnamed thing, so that its
# passing on the real tree means something.
set -uo pipefail
check=${1:?usage: check_names_test.sh <check_names.sh> <.clang-tidy> [clang-tidy]}
config=${2:?usage: check_names_test.sh <check_names.sh> <.clang-tidy> [clang-tidy]}
tool=${3:-clang-tidy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree that keeps to the rule: a header of platform/ with a class, a
# struct, constants and an enum; a source beside it; a store with the listed
# PascalCase fields; a test file, which the check does not read.
make_tree() {
  local tree=$1
  rm -rf "$tree"
  mkdir -p "$tree"/{platform,log,tests/core}
  cp "$config" "$tree/.clang-tidy"
  cat >"$tree/platform/reader.h" <<'CPP'
#pragma once
#include <cstddef>
namespace tesvon::platform {
inline constexpr std::size_t MaxReadChunk = 1 << 20;
enum class Mode { Whole, InHalves };
struct Part {
  std::size_t firstLine = 0;
};
class LineReader {
 public:
  bool Open(const char* path);
  std::size_t Size() const { return size_; }

 private:
  static constexpr int Lookahead = 64;
  std::size_t size_ = 0;
};
}  // namespace tesvon::platform
CPP
  cat >"$tree/platform/reader.cpp" <<'CPP'
#include "platform/reader.h"
namespace tesvon::platform {
bool LineReader::Open(const char* path) {
  const bool named = path != nullptr;
  size_ = named ? MaxReadChunk : 0;
  return named;
}
}  // namespace tesvon::platform
CPP
  cat >"$tree/log/log_store.cpp" <<'CPP'
namespace tesvon::log {
struct LogStore {
  int DocCount = 0;
  long LineTotal = 0;
};
int Documents(const LogStore& store) { return store.DocCount; }
}  // namespace tesvon::log
CPP
  cat >"$tree/tests/core/reader_test.cpp" <<'CPP'
#include "platform/reader.h"
constexpr int kTestsMayKeepTheirOwnNames = 1;
int main() { return tesvon::platform::LineReader().Open("x") ? kTestsMayKeepTheirOwnNames : 0; }
CPP
}

# Writes the tree's compile_commands.json for every .cpp in it, laid out as
# CMake writes it.
compile_commands() {
  local tree=$1 first=1 file
  {
    echo '['
    while read -r file; do
      [ $first -eq 1 ] || echo ','
      first=0
      printf '{\n  "directory": "%s",\n  "command": "c++ -std=c++20 -I%s -c %s",\n  "file": "%s"\n}' \
        "$tree/build" "$tree" "$file" "$file"
    done < <(find "$tree" -name '*.cpp' | sort)
    echo ']'
  } >"$tree/build/compile_commands.json"
}

# expect pass|fail WHAT [FILE OLD NEW]: the tree with OLD replaced by NEW
# in FILE; a failure must name NEW.
expect() {
  local want=$1 what=$2 file=${3:-} old=${4:-} new=${5:-}
  local tree="$work/tree"
  make_tree "$tree"
  mkdir -p "$tree/build"
  [ -z "$file" ] || sed -i "s/\\b$old\\b/$new/g" "$tree/$file"
  compile_commands "$tree"
  "$check" "$tree" "$tree/build" "$tool" >"$work/out" 2>&1
  local status=$?
  if { [ "$want" = pass ] && [ "$status" -ne 0 ]; } ||
     { [ "$want" = fail ] && { [ "$status" -ne 1 ] || ! grep -q "'$new'" "$work/out"; }; }; then
    echo "FAIL: $what: expected to $want, status $status:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  fi
}

expect pass "a tree that keeps to the rule"
expect pass "a test's own names, which the check does not read" \
  tests/core/reader_test.cpp kTestsMayKeepTheirOwnNames k_anything_goes
expect fail "a class's own data with an m_ prefix" platform/reader.h size_ m_size
expect fail "a class's own data without its underscore" platform/reader.h size_ size
expect fail "a constant with a k prefix" platform/reader.h MaxReadChunk kMaxReadChunk
expect fail "a class's constant with a k prefix" platform/reader.h Lookahead kLookahead
expect fail "a method in camelBack" platform/reader.h Open open
expect fail "a type in snake_case" platform/reader.h LineReader line_reader
expect fail "an enum value with a k prefix" platform/reader.h InHalves kInHalves
expect fail "a struct's field in snake_case" platform/reader.h firstLine first_line
expect fail "a local variable in CamelCase" platform/reader.cpp named Named
expect fail "a parameter in snake_case" platform/reader.cpp path file_path
expect fail "a free function in camelBack" log/log_store.cpp Documents documents
expect fail "a field of the store not among the listed ones" log/log_store.cpp LineTotal LinesTotal

if [ $failures -ne 0 ]; then
  echo "$failures case(s) of the names check went wrong" >&2
  exit 1
fi
