#!/usr/bin/env bash
# Installs what is missing, builds Parlovex, then starts it ("run") or runs every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build=${PVX_BUILD_DIR:-build}

packages=(cmake g++ make pkg-config qt6-base-dev libqt6svg6-dev qt6-translations-l10n
          libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-xkb-utils fonts-liberation2)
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

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_WERROR=$werror
cmake --build "$build" -j "$(nproc)"

case "$mode" in
  run)
    if [ -x "$build/parlovex" ]; then
      exec "$build/parlovex"
    else
      echo "Built the core; the desktop program is not part of this build yet."
    fi
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

    # The same tests again, built with the address and undefined-behaviour sanitizers: any
    # report stops the test that made it. The caches that Qt and fontconfig keep to the end of
    # the process are not counted as leaks (scripts/lsan.supp).
    # (No -Werror here: g++ gives false maybe-uninitialized warnings in its own headers when
    # the sanitizers are on; the ordinary build above holds the code to no warnings.)
    cmake -S . -B "$build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_WERROR=OFF \
          -DPVX_SANITIZE=address,undefined -DPVX_BUILD_BENCH=OFF
    cmake --build "$build-asan" -j "$(nproc)"
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
    ctest --test-dir "$build-asan" --output-on-failure -j "$(nproc)"

    # The core's tests once more with the thread sanitizer: an import learns on two threads.
    cmake -S . -B "$build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_WERROR=OFF \
          -DPVX_SANITIZE=thread -DPVX_BUILD_UI=OFF -DPVX_BUILD_BENCH=OFF
    cmake --build "$build-tsan" -j "$(nproc)"
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build-tsan" --output-on-failure -j "$(nproc)"

    bash scripts/static_analysis.sh "$build-analysis"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
