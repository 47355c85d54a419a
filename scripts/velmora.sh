#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root, or with sudo available):
#   scripts/velmora.sh run    install what is missing, build the program and the simulator, start Velmora on the embedded database
#                             (on a graphical desktop only: without a display it says so and stops)
#   scripts/velmora.sh test   install what is missing, build, run every test (with a private PostgreSQL)
#   scripts/velmora.sh build  install what is missing and build
#   scripts/velmora.sh bench  install what is missing, build everything and the benchmarks, run every benchmark (bench/; with a private PostgreSQL)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${VELMORA_BUILD_DIR:-$ROOT/build}

PACKAGES=(build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libqt6sql6-sqlite libqt6sql6-psql
  libxlsxwriter-dev libfreexl-dev libminizip-dev libssl-dev libsqlite3-dev libpq-dev libgl-dev
  postgresql sqlite3 xvfb xauth poppler-utils unzip fonts-wqy-microhei qt6-translations-l10n python3-xlwt)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# build [TARGET...]: the given targets only, or everything (tests included) when none is given.
build() {
  export CCACHE_SLOPPINESS=pch_defines,time_macros
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/velmora-ccache}
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${VELMORA_BUILD_TYPE:-Release} >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$BUILD" -j "$(nproc)" "${targets[@]}"
}

# What the program needs to run: itself, its two libraries, the database maker and the app files;
# and the controller simulator, for trying it without hardware.
PROGRAM_TARGETS=(Velmora QuillonMJ Tessaline VelmoraMakeDb VelmoraAppFiles ctlsim)

# Velmora is a desktop program: without a display there is nobody to see it, so say so and stop.
need_display() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Velmora needs a graphical desktop: log in to a desktop session on this machine, open a terminal there and run: bash scripts/velmora.sh run" >&2
    exit 1
  fi
}

run_app() {
  cd "$BUILD/bin"
  exec ./Velmora
}

case "${1:-}" in
  run)   need_display; install_missing; build "${PROGRAM_TARGETS[@]}"; run_app ;;
  build) install_missing; build ;;
  test)  install_missing; build; exec "$ROOT/scripts/run-tests.sh" "$BUILD" ;;
  bench) install_missing; build; build benches; exec "$ROOT/scripts/run-tests.sh" "$BUILD" bench ;;
  *) echo "usage: $0 run|build|test|bench" >&2; exit 2 ;;
esac
