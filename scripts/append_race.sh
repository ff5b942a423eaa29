#!/usr/bin/env bash
# Runs many headless imports that append to one base at the same moment and checks that one
# writer at a time changed it: every run either learned all its pairs (exit 0) or failed with
# exit 1 and learned nothing, and the base is exactly what the successful runs, one after the
# other in the order they wrote it, make of the old base.
#
# While they run, READS reading commands ("parlovex-base check", one after the other) read the
# base: each must see a whole base, which is sound (never a fault that is not there); one that
# waited in vain for the writers says so and is counted apart.
#
#   scripts/append_race.sh [RUNS] [PARLOVEX_IMPORT] [READS] [PARLOVEX_BASE]
#
# RUNS (default 20) imports at once, READS (default 100) checks. The tools default to those of
# build/.
set -euo pipefail

runs=${1:-20}
importer=${2:-build/parlovex-import}
reads=${3:-100}
checker=${4:-build/parlovex-base}
for program in "$importer" "$checker"; do
  [ -x "$program" ] || { echo "append_race: no program $program (build first)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pvx-race-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/old"
printf 'Привет\r\nКак дела?\r\n' >"$work/old/SentList.dat"
printf 'Привет>1-\r\nЗдорово>2-\r\n' >"$work/old/WordList.dat"

# Each run's dialogue: its own sentences, marked with its number, so that the base tells which
# runs reached it and in what order. The sizes differ, so that runs overlap and some wait long.
for ((r = 1; r <= runs; r++)); do
  awk -v run="$r" -v pairs=$((20000 + (r * 7919) % 40000)) 'BEGIN {
    split("погода сегодня хорошая работа вечер книга музыка дорога солнце город", w, " ");
    srand(run);
    for (i = 1; i <= pairs; i++) {
      printf "%s %s вопрос%d\r\n", w[1 + int(rand() * 10)], w[1 + int(rand() * 10)], run;
      printf "Ответ запуска %d номер %d\r\n", run, i;
    }
  }' >"$work/dialogue$r.txt"
done

cp -r "$work/old" "$work/base"
pids=()
for ((r = 1; r <= runs; r++)); do
  "$importer" --append --two-keys "$work/dialogue$r.txt" "$work/base" \
    >"$work/out$r.log" 2>"$work/err$r.log" &
  pids+=($!)
done
# The readers, from the moment the writers start.
(
  for ((i = 1; i <= reads; i++)); do
    status=0
    "$checker" check "$work/base" >"$work/read.out" 2>"$work/read.err" || status=$?
    if [ $status -eq 0 ] && grep -q "^the base is sound$" "$work/read.out"; then
      echo sound
    elif [ $status -eq 1 ] && grep -q "locked by another run" "$work/read.err"; then
      echo locked
    else
      echo "fault $i: status $status: $(head -c 300 "$work/read.out" "$work/read.err")"
    fi
  done >"$work/reads.log"
) &
reader=$!
succeeded=()
failed=0
for ((r = 1; r <= runs; r++)); do
  status=0
  wait "${pids[r - 1]}" || status=$?
  case $status in
    0) succeeded+=("$r") ;;
    1)
      failed=$((failed + 1))
      if ! grep -q "locked by another run" "$work/err$r.log"; then
        echo "append_race: run $r failed for another reason:" >&2
        cat "$work/err$r.log" >&2
        exit 1
      fi
      ;;
    *)
      echo "append_race: run $r ended with status $status" >&2
      cat "$work/err$r.log" >&2
      exit 1
      ;;
  esac
done

wait "$reader"
sound=$(grep -c '^sound$' "$work/reads.log" || true)
locked=$(grep -c '^locked$' "$work/reads.log" || true)
if grep -q '^fault' "$work/reads.log"; then
  echo "append_race: a reading command saw a fault that is not there:" >&2
  grep '^fault' "$work/reads.log" | head -n 5 >&2
  exit 1
fi

# The order in which the successful runs wrote the base: where their first answers stand.
order=$(for r in "${succeeded[@]}"; do
  line=$(iconv -f CP1251 -t UTF-8 "$work/base/SentList.dat" |
         grep -n "^Ответ запуска $r номер 1"$'\r'"\?$" | head -n 1 | cut -d: -f1)
  if [ -z "$line" ]; then
    echo "append_race: run $r exited 0 but its pairs are not in the base" >&2
    exit 1
  fi
  echo "$line $r"
done | sort -n | cut -d' ' -f2)

# The same runs one after the other, undisturbed.
cp -r "$work/old" "$work/expected"
for r in $order; do
  "$importer" --append --two-keys "$work/dialogue$r.txt" "$work/expected" >/dev/null 2>&1
done
for f in SentList.dat WordList.dat; do
  if ! cmp -s "$work/base/$f" "$work/expected/$f"; then
    echo "append_race: $f is not what the successful runs make of the old base, one by one" >&2
    exit 1
  fi
done
# An append keeps the base as it was in the staging copies SentList.bk1 and WordList.bk1.
leftovers=$(find "$work/base" -mindepth 1 ! -name SentList.dat ! -name WordList.dat \
              ! -name SentList.bk1 ! -name WordList.bk1)
if [ -n "$leftovers" ]; then
  echo "append_race: files left in the base folder: $leftovers" >&2
  exit 1
fi
echo "append_race: $runs appends at once: ${#succeeded[@]} learned all their pairs, $failed" \
     "failed with exit 1 (locked); the base holds exactly the pairs of the successful runs;" \
     "$reads checks meanwhile: $sound saw a sound base, $locked waited in vain, 0 false faults"
