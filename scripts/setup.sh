#!/usr/bin/env bash
# Installs what is missing, builds Parlovex, then starts it ("run") or runs every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}

packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev libqt6svg6-dev
          qt6-translations-l10n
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
# Each part says when it ended, counted from the start of the build.
done_at() { echo "setup: $1 done at ${SECONDS} s"; }
SECONDS=0
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
done_at "building ($preset)"

case "$mode" in
  run)
    exec build/parlovex
    ;;
  test)
    # The sanitizer build and the static analysis need no result of the tests below, so they
    # run beside them at a lower priority: they take the time the tests leave unused (the kill
    # test mostly waits) and give it back whenever a test needs it. Their output is shown when
    # they end; every part runs to its end, and any failure fails the command.
    logs=$(mktemp -d "${TMPDIR:-/tmp}/pvx-setup-XXXXXX")
    trap 'rm -rf "$logs"' EXIT
    failed=()

    # clang-tidy reads the ordinary build's compile commands.
    nice -n 15 bash scripts/static_analysis.sh build >"$logs/analysis" 2>&1 &
    analysis=$!

    # The same tests again, built with the address and undefined-behaviour sanitizers: any
    # report stops the test that made it. The caches that Qt and fontconfig keep to the end of
    # the process are not counted as leaks (scripts/lsan.supp).
    # (No -Werror here: g++ gives false maybe-uninitialized warnings in its own headers when
    # the sanitizers are on; the ordinary build above holds the code to no warnings.)
    (cmake --preset asan >/dev/null && nice -n 10 cmake --build --preset asan -j "$(nproc)") \
      >"$logs/asan-build" 2>&1 &
    asan_build=$!

    ctest --preset "$preset" -j "$(nproc)" || failed+=("tests ($preset)")
    done_at "the tests ($preset)"

    if wait "$asan_build"; then
      cat "$logs/asan-build"
      done_at "building (asan)"
      ctest --preset asan -j "$(nproc)" || failed+=("tests (asan)")
      done_at "the tests (asan)"
    else
      cat "$logs/asan-build"
      failed+=("building (asan)")
    fi

    wait "$analysis" || failed+=("static analysis")
    cat "$logs/analysis"
    done_at "static analysis"

    if [ ${#failed[@]} -gt 0 ]; then
      printf 'setup: failed: %s\n' "${failed[@]}" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
