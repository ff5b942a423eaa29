#!/usr/bin/env bash
# Installs what is missing, builds Parlovex, then starts it ("run") or runs every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}

packages=(cmake g++ make pkg-config qt6-base-dev libqt6svg6-dev qt6-translations-l10n
          libpugixml-dev libzip-dev libsimdjson-dev
          libgtest-dev libbenchmark-dev ccache xvfb xauth xdotool x11-xkb-utils fonts-liberation2)
# The Debian package (cpack -G DEB) finds the libraries it depends on with dpkg-shlibdeps.
packages+=(dpkg-dev file)
# The test command also runs the static analysis.
if [ "$mode" = test ]; then packages+=(clang-tidy cppcheck); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The build variants are the presets of CMakePresets.json: "default" (warnings as errors in
# CI), and "asan" for the test command's second run.
preset=default
[ -n "${CI:-}" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"

case "$mode" in
  run)
    exec build/parlovex
    ;;
  test)
    ctest --preset "$preset" -j "$(nproc)"

    # The same tests again, built with the address and undefined-behaviour sanitizers: any
    # report stops the test that made it. The caches that Qt and fontconfig keep to the end of
    # the process are not counted as leaks (scripts/lsan.supp).
    # (No -Werror here: g++ gives false maybe-uninitialized warnings in its own headers when
    # the sanitizers are on; the ordinary build above holds the code to no warnings.)
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$(nproc)"
    ctest --preset asan -j "$(nproc)"

    # clang-tidy reads the ordinary build's compile commands.
    bash scripts/static_analysis.sh build
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
