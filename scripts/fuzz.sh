#!/usr/bin/env bash
# Builds the fuzz targets with clang (-fsanitize=fuzzer,address,undefined) and runs each one for
# the given number of seconds, starting from its corpus in fuzz/corpus/<target>. New inputs go to
# a working corpus in the build folder; crashes, leaks and timeouts are kept in
# build-fuzz/findings/<target>/. A summary of executions and findings ends the run.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, every target)
#
# A finding, once fixed, belongs in fuzz/corpus/<target>/ as a regression case: every ordinary
# build replays that corpus as a test.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${PVX_FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_turn fuzz_settings fuzz_import fuzz_phrase)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_FUZZ=ON \
  -DPVX_SANITIZE=address,undefined,fuzzer-no-link -DPVX_BUILD_UI=OFF -DPVX_BUILD_TESTS=OFF \
  -DPVX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The targets write their scratch files on a memory file system when there is one.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

summary=()
total_findings=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/$target.log"
  echo "fuzz: $target for $seconds s"
  set +e
  "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
    -max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}' | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  found=$(find "$findings" -type f | wc -l)
  total_findings=$((total_findings + found))
  summary+=("$(printf '%-14s %10s executions  coverage %6s  findings %d  exit %d' \
    "$target" "${runs:-?}" "${cov:-?}" "$found" "$rc")")
  if [ "$rc" -ne 0 ]; then
    grep -E 'ERROR|broken rule|SUMMARY' "$log" | head -5 || true
  fi
done

echo
echo "fuzz summary ($seconds s per target):"
printf '  %s\n' "${summary[@]}"
echo "  findings kept in $build/findings/ : $total_findings"
[ "$total_findings" -eq 0 ]
