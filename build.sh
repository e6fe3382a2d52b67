#!/usr/bin/env bash
# Set-up, build and run for a Debian 12 machine.
#   ./build.sh run     install what is missing, build, start the window
#   ./build.sh test    install what is missing, build, run every test
#   ./build.sh bench   install what is missing, build, run the benchmark
#   ./build.sh package install what is missing, build, make build/tesvon_VERSION_amd64.deb
#   ./build.sh windows install what is missing, cross-build tesvon.exe and
#                      tesvon-batch.exe and write the zip and the installer
#                      for Windows users into build/
# Installing needs root (or sudo); with everything present nothing is installed.
set -euo pipefail
cd "$(dirname "$0")"

# What building and starting the window needs, and no more: a user who only
# wants the window is not made to download the test tools.
RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n qt6-wayland libxcb1-dev fonts-noto-cjk libacl1-dev
)
# Everything the tests, the benchmark, the package and the Windows build use.
TEST_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  clang-format clang-tidy libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  chromium
  dpkg-dev file lintian desktop-file-utils appstream man-db
  g++-mingw-w64-x86-64-posix googletest wine64 zip nsis fonts-wine xclip
)

# Installs those of the given packages that are missing.
install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# The Wine server of the Windows tests' prefix stays up a while after each
# test; it is not needed once they are done.
stop_wine() {
  WINEPREFIX="$PWD/build/windows/wine-prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
}

# What Windows users get, in build/: tesvon-VERSION-windows-x64.zip (both
# programs, the README for Windows users and the licence, to unpack
# anywhere) and the installer tesvon-VERSION-setup-x64.exe. The windows
# build stages both (build/windows/packaging/windows/staging).
windows_packages() {
  local version staging zip
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
  zip="build/tesvon-$version-windows-x64.zip"
  staging=build/windows/packaging/windows/staging
  rm -f "$zip" build/tesvon-batch-*-windows-x64.zip
  (cd "$staging" && zip -q -X "$OLDPWD/$zip" tesvon.exe tesvon-batch.exe README-Windows.txt LICENSE.txt)
  echo "Wrote $zip"
  cp "build/windows/tesvon-$version-setup-x64.exe" build/
  echo "Wrote build/tesvon-$version-setup-x64.exe"
}

# The README's pictures are made by the tests; a picture that came out
# different is copied into docs/, to be committed with the change that
# altered it.
refresh_docs_pictures() {
  local shots=build/release/screenshots picture
  for picture in "tesvon-window.png:window.png" "example-page.png:page.png" "tesvon-help.png:help.png" \
    "collection-index.png:index.png"; do
    local made="$shots/${picture%%:*}" kept="docs/${picture#*:}"
    [ -s "$made" ] || continue
    # Compared by their pixels: a picture's file also holds the time it was
    # made, which would make every run look like a change.
    if [ "$(compare -metric AE "$made" "$kept" null: 2>&1)" != 0 ]; then
      cp "$made" "$kept"
      echo "Refreshed $kept from the tests' screenshot"
    fi
  done
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

# The Debian package of the release build, in build/; prints its path.
package() {
  rm -f build/tesvon_*.deb
  cpack --config build/release/CPackConfig.cmake -B build >&2
  ls build/tesvon_*_amd64.deb
}

case "${1:-}" in
  run)
    # The window alone, without the tests and the benchmark that the
    # release build also makes (and the packages they need).
    install_missing "${RUN_PACKAGES[@]}"
    build window
    exec build/window/bin/tesvon
    ;;
  test)
    install_missing "${TEST_PACKAGES[@]}"
    build release
    ctest --preset release
    refresh_docs_pictures
    # The package: unpacked, resolved, linted and run; installed too when CI=true.
    deb=$(package)
    packaging/check_package.sh "$deb" build/release
    # The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
    build asan
    ctest --preset asan
    # The tests that run threads (a log read in two halves, a page written in
    # two, the exports side by side, -j) with ThreadSanitizer; a report fails them.
    build tsan
    # Without address randomisation: this ThreadSanitizer cannot lay out its
    # shadow memory on kernels that randomise mappings with more bits.
    setarch "$(uname -m)" -R ctest --preset tsan
    # A short fuzz run of the loader and both exports on arbitrary bytes.
    build fuzz
    fuzz/run.sh 60
    # The core, the window and tesvon-batch built for Windows with their
    # installer; their tests run under Wine (the window driven by keystrokes
    # in Xvfb, the installer installed and removed), and the tool's outputs
    # compared with those of the release build.
    build windows
    ctest --preset windows
    stop_wine
    ;;
  windows)
    install_missing "${TEST_PACKAGES[@]}"
    build windows
    windows_packages
    ;;
  bench)
    install_missing "${TEST_PACKAGES[@]}"
    build release
    build/release/bin/tesvon_bench "${@:2}"
    ;;
  package)
    install_missing "${TEST_PACKAGES[@]}"
    build release
    package
    ;;
  *)
    echo "usage: $0 run|test|bench|package|windows" >&2
    exit 2
    ;;
esac
