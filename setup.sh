#!/usr/bin/env bash
# Sets up a Debian 12 machine for Lirvo, builds it, and then either runs the
# program (run), runs every test (test), or only builds (build, the default).
#   ./setup.sh run [PROJECT.prd]   ./setup.sh test   ./setup.sh build
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools libqt6opengl6-dev
  libpugixml-dev libzip-dev libsqlite3-dev libpq-dev libsoci-dev libboost-dev
  gettext dbus xvfb xauth postgresql iso-codes libeigen3-dev fonts-dejavu-core libglib2.0-bin
  clang libclang-rt-14-dev python3 libxml2-dev libxml2-utils ccache
)

# Only the test command needs these: an outside reader of the workbooks the
# program writes (LibreOffice without its windows) and node for the npm reader.
TEST_PACKAGES=(libreoffice-calc-nogui nodejs npm)

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

JOBS=$(nproc)
# configure_and_build DIR [CMAKE_OPTION...] [-- TARGET...]: everything, or only the targets named.
configure_and_build() {
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
}

mode=${1:-build}
[ $# -gt 0 ] && shift
if [ "$mode" = test ]; then install_missing_packages "${TEST_PACKAGES[@]}"; else install_missing_packages; fi
case "$mode" in
  build)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  run)
    # Only the program and the files it reads (catalogues, name libraries,
    # the bundled project): the test programs wait for "build" or "test".
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lirvo
    # Without a project named, the bundled default project opens.
    [ $# -gt 0 ] || set -- "$PWD/build/share/lirvo/data/standard.prd"
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
      echo "No display: Lirvo runs on a virtual screen (xvfb-run); stop it with Ctrl+C." >&2
      echo "The README tells how to run it without a display." >&2
      exec xvfb-run -a -s "-screen 0 1280x800x24" build/app/lirvo "$@"
    fi
    exec build/app/lirvo "$@"
    ;;
  test)
    # One sanitizer build runs every test (AddressSanitizer + UBSan).
    configure_and_build build-test -DCMAKE_BUILD_TYPE=Debug -DLIRVO_SANITIZE=ON
    # The fuzz targets: clang, every library instrumented for libFuzzer with
    # AddressSanitizer and UBSan; only the targets and what they link are built.
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DLIRVO_FUZZ=ON -DLIRVO_BUILD_TESTS=OFF >/dev/null
    cmake --build build-fuzz -j "$JOBS" --target part_file_fuzz part_file_seeds
    exec tools/run_tests.sh build-test build-fuzz
    ;;
  *)
    echo "usage: $0 [build|run [PROJECT.prd]|test]" >&2
    exit 2
    ;;
esac
