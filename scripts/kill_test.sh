#!/usr/bin/env bash
# Kills the headless turn loop and the headless import with SIGKILL at random moments and checks
# after every kill that each base file holds the complete content of a state before or after the
# step that was running: never torn, never missing.
#
#   scripts/kill_test.sh [ROUNDS] [TURN_LOOP] [PARLOVEX_IMPORT]
#
# ROUNDS (default 200) kills of each program. The programs default to those of build/.
set -euo pipefail

rounds=${1:-200}
turn_loop=${2:-build/tests/hardening/kill/turn_loop}
importer=${3:-build/parlovex-import}
for program in "$turn_loop" "$importer"; do
  [ -x "$program" ] || { echo "kill_test: no program $program (build first)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pvx-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A pause of 0 to 0.2 s: most kills land in the middle of some step.
pause() { sleep "0.$(printf '%03d' $((RANDOM % 200)))"; }

kill_now() {
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# --- The turn loop: turns and saves on one folder, killed again and again.
"$turn_loop" init "$work/app"
turn_kills=0
turns=0
mid_turn=0
for ((i = 1; i <= rounds; i++)); do
  "$turn_loop" run "$work/app" &
  pid=$!
  pause
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "kill_test: the turn loop stopped by itself in round $i" >&2
    exit 1
  fi
  kill_now "$pid"
  if ! "$turn_loop" check "$work/app" >"$work/check.log" 2>&1; then
    cat "$work/check.log" >&2
    echo "kill_test: turn loop, round $i: base files not whole" >&2
    exit 1
  fi
  turn_kills=$((turn_kills + 1))
  turns=$((turns + $(grep -oE 'after [0-9]+ turns' "$work/check.log" | grep -oE '[0-9]+' || echo 0)))
  if grep -q 'during a turn' "$work/check.log"; then mid_turn=$((mid_turn + 1)); fi
done
echo "kill_test: turn loop killed $turn_kills times ($mid_turn in the middle of a turn, $turns turns" \
     "in all); every base file whole"

# --- The import: a dialogue file big enough to be killed in the middle.
dialogue="$work/dialogue.txt"
awk 'BEGIN {
  split("привет погода сегодня хорошая дела работа вечер книга музыка дорога солнце город", w, " ");
  srand(7);
  for (i = 0; i < 6000; i++) {
    line = "";
    n = 1 + int(rand() * 5);
    for (j = 0; j < n; j++) line = line (j ? " " : "") w[1 + int(rand() * 12)] int(rand() * 50);
    printf "%s\r\n", line;
    if (i % 40 == 39) printf "-----\r\n";
  }
}' >"$dialogue"

# The expected results, from runs that were not disturbed; their length aims the kills at the
# end of a run, where the base is written.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
run_ms=
for _ in 1 2 3; do  # the shortest of three runs
  rm -rf "$work/ref-new"
  started=$(now_ms)
  "$importer" --two-keys --repeat-check "$dialogue" "$work/ref-new" >/dev/null 2>&1
  took=$(($(now_ms) - started))
  if [ -z "$run_ms" ] || [ "$took" -lt "$run_ms" ]; then run_ms=$took; fi
done
mkdir -p "$work/old"
printf 'Привет\r\nКак дела?\r\n' >"$work/old/SentList.dat"
printf 'Привет>1-\r\nЗдорово>2-\r\n' >"$work/old/WordList.dat"
cp -r "$work/old" "$work/ref-append"
"$importer" --append --two-keys --repeat-check "$dialogue" "$work/ref-append" >/dev/null 2>&1

same() { cmp -s "$1" "$2"; }

import_kills=0
caught=0
for ((i = 1; i <= rounds; i++)); do
  target="$work/target"
  rm -rf "$target" "$work"/.target.*
  if ((i % 2)); then
    mode=new
    "$importer" --two-keys --repeat-check "$dialogue" "$target" >/dev/null 2>&1 &
  else
    mode=append
    cp -r "$work/old" "$target"
    "$importer" --append --two-keys --repeat-check "$dialogue" "$target" >/dev/null 2>&1 &
  fi
  pid=$!
  # Anywhere in the last fifth of a run, or a little after it.
  sleep "$(awk -v ms="$run_ms" -v r=$RANDOM 'BEGIN { printf "%.3f", ms * (0.8 + 0.3 * r / 32768) / 1000 }')"
  kill_now "$pid"
  bad=""
  if [ $mode = new ]; then
    # No base at all, or the whole new base: never a folder with part of it.
    if [ -e "$target" ]; then
      for f in SentList.dat WordList.dat; do
        same "$target/$f" "$work/ref-new/$f" || bad="$bad $f"
      done
    fi
  else
    for f in SentList.dat WordList.dat; do
      same "$target/$f" "$work/old/$f" || same "$target/$f" "$work/ref-append/$f" || bad="$bad $f"
    done
    # The sentence list is written first: new keywords never name sentences that are not there.
    if same "$target/SentList.dat" "$work/old/SentList.dat" &&
       same "$target/WordList.dat" "$work/ref-append/WordList.dat"; then
      bad="$bad keyword-list-ahead"
    fi
  fi
  # A kill that left temporary files, a new base not yet renamed into place, or a new sentence
  # list beside the old keyword list caught the base being written.
  if compgen -G "$target/.*.tmp" >/dev/null ||
     { [ $mode = append ] && same "$target/SentList.dat" "$work/ref-append/SentList.dat" &&
       same "$target/WordList.dat" "$work/old/WordList.dat"; } ||
     { [ $mode = new ] && compgen -G "$work/.target.*" >/dev/null; }; then
    caught=$((caught + 1))
  fi
  if [ -n "$bad" ]; then
    echo "kill_test: import ($mode), round $i: not whole:$bad" >&2
    ls -la "$target" >&2 || true
    exit 1
  fi
  import_kills=$((import_kills + 1))
done
echo "kill_test: import killed $import_kills times ($caught while writing the base, run ${run_ms} ms); every base file whole"
