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
  mkdir -p "$tree"/{text,platform,log,export,ui,batch,qt,win32,tests/qt,tests/core,cmake,packaging,build}
  printf '#include "text/t.h"\n#include <cstdint>\n#include <immintrin.h>\n' >"$tree/text/t.cpp"
  printf '#include "text/t.h"\n#include <sys/mman.h>\n' >"$tree/platform/file_posix.cpp"
  printf '#include "platform/a.h"\n#include "text/t.h"\n#include <string>\n' >"$tree/log/b.h"
  printf '#include "log/b.h"\n#include "platform/a.h"\n' >"$tree/export/c.cpp"
  printf '#include "export/c.h"\n#include "log/b.h"\n#include <span>\n' >"$tree/ui/form.h"
  printf '#include "ui/form.h"\n#include "export/c.h"\n#include <QWidget>\n' >"$tree/qt/w.cpp"
  printf '#include <windows.h>\n#include "ui/form.h"\n' >"$tree/win32/w.cpp"
  printf '#include <windows.h>\n#include <shellapi.h>\n' >"$tree/platform/file_windows.cpp"
  printf '#include <windows.h>\n' >"$tree/platform/windows_system.h"
  printf '#include <windows.h>\n#include "platform/a.h"\n' >"$tree/tests/core/a_windows_test.cpp"
  printf '#include <QtTest/QtTest>\n#include "qt/w.h"\n#include "w.moc"\n' \
    >"$tree/tests/qt/w_test.cpp"
  printf '#include "batch/run.h"\n#include "ui/messages.h"\n#include <io.h>\n' \
    >"$tree/batch/run.cpp"
  printf 'set(CMAKE_SYSTEM_NAME Windows)\n' >"$tree/cmake/toolchain.cmake"
  # The build tree holds generated C++ of every kind; it is no layer.
  printf '#include <QWidget>\n#include "qt/w.h"\n' >"$tree/build/moc_w.cpp"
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
expect pass "every layer includes text" ui/form.h '#include "text/t.h"'
expect pass "a front-end includes text" batch/run.cpp '#include "text/t.h"'
expect fail "text includes platform" text/t.h '#include "platform/a.h"'
expect fail "text includes log" text/t.cpp '#include "log/b.h"'
for header in unistd.h windows.h sys/mman.h fcntl.h iconv.h acl/libacl.h pthread.h dirent.h \
  string.h; do
  expect fail "<$header> in text" text/t.cpp "#include <$header>"
done
expect fail "a system header in text, behind a condition" text/t.h \
  "$(printf '#if defined(__linux__)\n#include <unistd.h>\n#endif')"
expect fail "platform includes log" platform/a.cpp '#include "log/b.h"'
expect fail "platform includes export" platform/a.h '#include "export/c.h"'
expect fail "log includes export" log/b.cpp '#include "export/c.h"'
expect fail "the core includes ui" export/c.cpp '#include "ui/form.h"'
expect fail "the core includes the window" export/c.cpp '#include "qt/w.h"'
expect fail "ui includes the Qt window" ui/form.h '#include "qt/w.h"'
expect fail "ui includes the Windows window" ui/commands.cpp '#include "win32/w.h"'
expect fail "ui includes batch" ui/commands.cpp '#include "batch/run.h"'
expect fail "batch includes the window" batch/run.cpp '#include "qt/w.h"'
expect fail "the window includes batch" qt/w.cpp '#include "batch/run.h"'
expect fail "the Qt window includes the Windows one" qt/w.cpp '#include "win32/w.h"'
expect fail "the Windows window includes the Qt one" win32/w.cpp '#include "qt/w.h"'
expect fail "Qt in the core" log/b.cpp '#include <QString>'
expect fail "Qt in ui" ui/form.h '#include <QRect>'
expect fail "Qt in the Windows window" win32/w.cpp '#include <QWidget>'
expect fail "Qt by module path in batch" batch/run.cpp '#include <QtCore/QString>'
expect fail "Qt by lower-case header" export/c.h '#include <qglobal.h>'
expect fail "Qt in a core test" tests/core_test.cpp '#include <QByteArray>'
expect fail "windows.h in ui" ui/form.h '#include <windows.h>'
expect fail "windows.h in ui, even in a file named for Windows" ui/form_windows.cpp \
  '#include <windows.h>'
expect fail "windows.h in a file for every system" platform/file.cpp '#include <windows.h>'
expect fail "Windows.h spelled with a capital" log/b.cpp '#include <Windows.h>'
expect fail "another Windows header in batch" batch/run.cpp '#include <shellapi.h>'
expect fail "windows.h in the Qt window" qt/w.cpp '#include <windows.h>'
expect fail "windows.h in a name that merely holds the word" platform/mywindows.cpp \
  '#include <windows.h>'
expect pass "windows.h in the Windows half of a batch file" batch/console_windows.cpp \
  '#include <windows.h>'
expect pass "windows.h in a Windows test" tests/windows/probe.cpp '#include <windows.h>'
expect fail "windows.h in a core test not named for Windows" tests/core/probe_test.cpp \
  '#include <windows.h>'
expect fail "a top-level folder the check does not know" extras/x.cpp '#include "platform/a.h"'
expect fail "an unknown top-level folder, even without code" notes/README.md 'words'
expect fail "C++ in packaging" packaging/helper.cpp '#include "platform/a.h"'
expect fail "C++ among the README's pictures" docs/probe.cpp '#include "platform/a.h"'
expect fail "the system's calls used above the platform" export/c.cpp \
  '#include "platform/system_files.h"'
expect fail "the system's calls used by a test" tests/core/probe_test.cpp \
  '#include "platform/system_files.h"'
expect pass "the system's calls in the platform" platform/a.cpp '#include "platform/system_files.h"'
expect fail "a bare header name" log/b.cpp '#include "b.h"'
expect fail "a relative header name" export/c.cpp '#include "../log/b.h"'
expect fail "an indented include" platform/a.cpp '  #  include "export/c.h"'

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) of the layer check went wrong" >&2
  exit 1
fi
echo "the layer check passes a clean tree and fails each crossing"
