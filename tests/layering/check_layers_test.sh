#!/usr/bin/env bash
# check_layers_test.sh <check_layers.sh>: the layer check must pass a tree
# that keeps to the layers and fail each kind of crossing, so that its
# passing on the real tree means something.
set -uo pipefail
check=${1:?usage: check_layers_test.sh <check_layers.sh>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A small tree that keeps to the layers, plus one file with `content`.
make_tree() {
  local tree=$1
  rm -rf "$tree"
  mkdir -p "$tree"/{platform,log,export,batch,app,tests/app}
  printf '#include "platform/a.h"\n#include <string>\n' >"$tree/log/b.h"
  printf '#include "log/b.h"\n#include "platform/a.h"\n' >"$tree/export/c.cpp"
  printf '#include "export/c.h"\n#include <QWidget>\n' >"$tree/app/w.cpp"
  printf '#include <QtTest/QtTest>\n#include "app/w.h"\n#include "w.moc"\n' \
    >"$tree/tests/app/w_test.cpp"
  printf '#include "batch/run.h"\n#include "export/c.h"\n' >"$tree/batch/run.cpp"
}

expect() {
  local want=$1 what=$2 file=$3 content=$4
  local tree="$work/tree"
  make_tree "$tree"
  if [ -n "$file" ]; then
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$content" >>"$tree/$file"
  fi
  "$check" "$tree" >"$work/out" 2>&1
  local status=$?
  if { [ "$want" = pass ] && [ "$status" -ne 0 ]; } ||
     { [ "$want" = fail ] && [ "$status" -ne 1 ]; }; then
    echo "FAIL: $what: expected to $want, status $status:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  fi
}

expect pass "a tree that keeps to the layers" "" ""
expect fail "platform includes log" platform/a.cpp '#include "log/b.h"'
expect fail "platform includes export" platform/a.h '#include "export/c.h"'
expect fail "log includes export" log/b.cpp '#include "export/c.h"'
expect fail "the core includes the window" export/c.cpp '#include "app/w.h"'
expect fail "batch includes the window" batch/run.cpp '#include "app/w.h"'
expect fail "the window includes batch" app/w.cpp '#include "batch/run.h"'
expect fail "Qt in the core" log/b.cpp '#include <QString>'
expect fail "Qt by module path in batch" batch/run.cpp '#include <QtCore/QString>'
expect fail "Qt by lower-case header" export/c.h '#include <qglobal.h>'
expect fail "Qt in a core test" tests/core_test.cpp '#include <QByteArray>'
expect fail "a bare header name" log/b.cpp '#include "b.h"'
expect fail "a relative header name" export/c.cpp '#include "../log/b.h"'
expect fail "an indented include" platform/a.cpp '  #  include "export/c.h"'

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) of the layer check went wrong" >&2
  exit 1
fi
echo "the layer check passes a clean tree and fails each crossing"
