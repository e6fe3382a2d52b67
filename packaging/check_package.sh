#!/usr/bin/env bash
# Checks the built Debian package as a user's system sees it.
#   check_package.sh <tesvon_VERSION_amd64.deb> <release build folder>
# Unpacks it and converts a small Shift_JIS log with the unpacked
# tesvon-batch, compared byte for byte with the tested build's own program;
# lets apt resolve its dependencies; runs lintian, desktop-file-validate,
# appstreamcli and man on what it installs. With CI=true (a throwaway
# machine, as root) it also installs the package, converts the log with the
# installed program, runs the installed window in the Xvfb smoke test and
# removes the package again.
set -euo pipefail

deb=$(realpath "$1")
build=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
app_id=org.tesvon.Tesvon

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

for tool in dpkg-deb apt-get lintian desktop-file-validate appstreamcli man iconv file cmp; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -f "$deb" ] || fail "no package at $1"
[ -x "$build/bin/tesvon-batch" ] || fail "no tesvon-batch in $build/bin"

# The manual pages hold Japanese (the window's captions); a UTF-8 locale
# that every Debian system has lets man render them.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE

work=$(mktemp -d)
installed=
cleanup() {
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tesvon >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "package fields and contents"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "tesvon_${version}_amd64.deb" ] ||
  fail "$(basename "$deb") is not named after version $version"
for field in Package:tesvon Architecture:amd64 Section:utils \
    "Recommends:fonts-noto-cjk | fonts-ipafont-gothic, qt6-translations-l10n, qt6-wayland"; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] ||
    fail "${field%%:*} is '$(dpkg-deb -f "$deb" "${field%%:*}")', not '${field#*:}'"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' ||
  fail "Depends lacks the Qt libraries: $(dpkg-deb -f "$deb" Depends)"
# Both programs keep a replaced file's ACL through libacl.
dpkg-deb -f "$deb" Depends | grep -q 'libacl1' ||
  fail "Depends lacks libacl1: $(dpkg-deb -f "$deb" Depends)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
for file in usr/bin/tesvon usr/bin/tesvon-batch \
    usr/share/man/man1/tesvon.1.gz usr/share/man/man1/tesvon-batch.1.gz \
    usr/share/man/ja/man1/tesvon.1.gz usr/share/man/ja/man1/tesvon-batch.1.gz \
    "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    usr/share/doc/tesvon/copyright usr/share/doc/tesvon/changelog.gz; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done
for size in 16 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  file -b "$icon" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is $(file -b "$icon")"
done
for program in tesvon tesvon-batch; do
  file -b "$root/usr/bin/$program" | grep -q ', stripped' ||
    fail "/usr/bin/$program is not stripped"
done
cmp -s "$share/doc/tesvon/copyright" "$source_dir/LICENSE" ||
  fail "the copyright file is not the LICENSE"

# A small log as the forum saves it: Shift_JIS, CR LF. "ソ" and "表" end in
# the byte of "\", "ﾊﾝｶｸ" is half-width katakana; all must come through.
log_lines=(
  "会議室 ログ"
  "001   KAZ00421  03/02   1204 はじめまして"
  "検索キー： 登山 入門"
  "表示のテスト：ソ、能、ﾊﾝｶｸ、①"
  "002   HRT10077  03/02   2310 Re: はじめまして"
  "検索キー： 登山 装備"
  "二つ目の文書です。"
)
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
write_log() {
  local line
  for line in "${log_lines[@]}"; do sjis "$line"; printf '\r\n'; done >"$1"
}

# Converts the log at $work/convert/forum.log with program $1 into the
# folder $2: the page in file order and the reverse text, with the messages
# of both streams and the exit status.
convert_with() {
  local program=$1 into=$2 status=0
  rm -rf "$work/convert" && mkdir -p "$work/convert" "$into"
  write_log "$work/convert/forum.log"
  "$program" --asc --text "$work/convert/forum.log" \
    >"$into/stdout" 2>"$into/stderr" || status=$?
  echo "$status" >"$into/status"
  cp "$work/convert/forum.log.htm" "$work/convert/forum.log.R" "$into/" 2>/dev/null || true
}

# The packaged program must do exactly what the tested one does, and that
# must be a correct conversion.
check_conversion() {
  local program=$1 name=$2 got="$work/$2"
  convert_with "$program" "$got"
  [ "$(cat "$got/status")" = 0 ] ||
    fail "$name ended with status $(cat "$got/status"): $(cat "$got/stderr")"
  [ ! -s "$got/stderr" ] || fail "$name wrote to standard error: $(cat "$got/stderr")"
  for output in stdout forum.log.htm forum.log.R; do
    cmp -s "$work/expected/$output" "$got/$output" ||
      fail "$name's $output differs from the built program's"
  done
  grep -q '2 文書　7　行　読込ました' "$got/stdout" ||
    fail "$name did not report 2 documents in 7 lines: $(cat "$got/stdout")"
  grep -qF "$(sjis "${log_lines[3]}")" "$got/forum.log.htm" ||
    fail "the page lost bytes of the log's text"
  local second first
  second=$(grep -naF "$(sjis "${log_lines[6]}")" "$got/forum.log.R" | cut -d: -f1)
  first=$(grep -naF "$(sjis "${log_lines[3]}")" "$got/forum.log.R" | cut -d: -f1)
  [ -n "$second" ] && [ -n "$first" ] && [ "$second" -lt "$first" ] ||
    fail "the reverse text does not hold the second document before the first"
}

step "the unpacked tesvon-batch converts a log"
convert_with "$build/bin/tesvon-batch" "$work/expected"
check_conversion "$root/usr/bin/tesvon-batch" "unpacked tesvon-batch"

step "apt resolves the package's dependencies"
apt-get install --simulate -q "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get cannot install the package: $(cat "$work/apt.log")"

step "lintian"
status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports an error"

step "desktop-file-validate, appstreamcli, man"
out=$(desktop-file-validate "$share/applications/$app_id.desktop" 2>&1) &&
  [ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >"$work/as.log" 2>&1 ||
  fail "appstreamcli: $(cat "$work/as.log")"
for page in "$share"/man/man1/*.1.gz "$share"/man/ja/man1/*.1.gz; do
  out=$(man --warnings -l "$page" 2>&1 >/dev/null) && [ -z "$out" ] ||
    fail "man ${page#"$share"/man/}: $out"
done
# man -L ja finds the Japanese pages where the package put them.
for program in tesvon tesvon-batch; do
  out=$(MANPATH="$share/man" man -L ja -w "$program" 2>&1) &&
    [ "$out" = "$share/man/ja/man1/$program.1.gz" ] ||
    fail "man -L ja $program finds: $out"
done

if [ "${CI:-}" = true ]; then
  step "install, run and remove the package (CI)"
  [ "$(id -u)" -eq 0 ] || fail "CI=true installs the package and needs root"
  installed=yes
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" ||
    fail "apt-get could not install the package"
  [ "$(command -v tesvon-batch)" = /usr/bin/tesvon-batch ] || fail "tesvon-batch is not on the PATH"
  check_conversion /usr/bin/tesvon-batch "installed tesvon-batch"
  "$source_dir/tests/qt/smoke_xvfb.sh" /usr/bin/tesvon "$build/bin/x11_close_window" \
    "$build/screenshots/installed" || fail "the installed tesvon failed the smoke test"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tesvon || fail "apt-get could not remove the package"
  installed=
  [ ! -e /usr/bin/tesvon ] && [ ! -e /usr/bin/tesvon-batch ] || fail "the programs stayed after removal"
fi
echo "package checked: $(basename "$deb")"
