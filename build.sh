#!/usr/bin/env bash
# Set-up, build and run for a Debian 12 machine.
#   ./build.sh run     install what is missing, build, start the window
#   ./build.sh test    install what is missing, build, run every test
#   ./build.sh bench   install what is missing, build, run the benchmark
#   ./build.sh package install what is missing, build, make build/tesvon_VERSION_amd64.deb
# Installing needs root (or sudo); with everything present nothing is installed.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libxcb1-dev fonts-noto-cjk
  xvfb xauth xdotool x11-apps imagemagick
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  chromium
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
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
    install_missing
    build release
    exec build/release/bin/tesvon
    ;;
  test)
    install_missing
    build release
    ctest --preset release
    # The package: unpacked, resolved, linted and run; installed too when CI=true.
    deb=$(package)
    packaging/check_package.sh "$deb" build/release
    # The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
    build asan
    ctest --preset asan
    # A short fuzz run of the loader and both exports on arbitrary bytes.
    build fuzz
    fuzz/run.sh 60
    ;;
  bench)
    install_missing
    build release
    build/release/bin/tesvon_bench "${@:2}"
    ;;
  package)
    install_missing
    build release
    package
    ;;
  *)
    echo "usage: $0 run|test|bench|package" >&2
    exit 2
    ;;
esac
