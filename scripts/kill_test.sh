#!/usr/bin/env bash
# Kills the program object's operations and the headless import with SIGKILL at random moments
# and checks after every kill, once the folder has been opened again as the program or the tool
# opens it, that every pair of base files holds both files as they were before the interrupted
# operation or both as they are after it (never one of each, never torn), and that nothing an
# interrupted write made is left in the folders.
#
# Last, "forget" and "repair" of the base tool and an append of the import tool are killed,
# and a reading command ("parlovex-base export") is the first to open the folder after each
# kill: what it reads is the old pair or the new one, never one file of each.
#
#   scripts/kill_test.sh [KILLS] [CORE_LOOP] [PARLOVEX_IMPORT] [PARLOVEX_BASE] [PART]
#
# KILLS (default 200) is the least number of kills in the middle of each kind of operation:
# turns, saves, loads with backups, appends and new bases in the program object, appends and
# new bases by the tool, and forget, repair and append followed by a reader. The programs
# default to those of build/. PART is "core" (the program object), "tools" (the tools, then the
# readers) or "all" (the default); the two parts share nothing and can run side by side.
set -euo pipefail

kills=${1:-200}
core_loop=${2:-build/tests/hardening/kill/core_loop}
importer=${3:-build/parlovex-import}
base_tool=${4:-build/parlovex-base}
part=${5:-all}
case $part in
  core | tools | all) ;;
  *) echo "kill_test: PART is core, tools or all, not '$part'" >&2; exit 2 ;;
esac
for program in "$core_loop" "$importer" "$base_tool"; do
  [ -x "$program" ] || { echo "kill_test: no program $program (build first)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pvx-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT

kill_now() {
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# --- The program object: every kind of operation, killed again and again.
if [ "$part" != tools ]; then
"$core_loop" init "$work/core"
declare -A during=([turn]=0 [save]=0 [load]=0 [append]=0 [new]=0 [nothing]=0)
enough() {
  for op in turn save load append new; do
    [ "${during[$op]}" -ge "$kills" ] || return 1
  done
}
rounds=0
until enough; do
  rounds=$((rounds + 1))
  if [ "$rounds" -gt $((kills * 20)) ]; then
    echo "kill_test: $rounds rounds did not hit every operation $kills times:" \
         "$(declare -p during)" >&2
    exit 1
  fi
  "$core_loop" run "$work/core" &
  pid=$!
  # 10 to 160 ms: the loop runs an operation within moments of its start.
  sleep "0.$(printf '%03d' $((10 + RANDOM % 150)))"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "kill_test: the core loop stopped by itself in round $rounds" >&2
    exit 1
  fi
  kill_now "$pid"
  if ! "$core_loop" check "$work/core" >"$work/check.log" 2>&1; then
    cat "$work/check.log" >&2
    echo "kill_test: core loop, round $rounds: a pair is torn or something was left" >&2
    exit 1
  fi
  op=$(sed -n 's/.*killed during \([a-z]*\).*/\1/p' "$work/check.log")
  during[$op]=$((${during[$op]:-0} + 1))
done
echo "kill_test: the program object killed $rounds times: during ${during[turn]} turns," \
     "${during[save]} saves, ${during[load]} loads with backups, ${during[append]} appends and" \
     "${during[new]} new bases (${during[nothing]} between operations); every pair whole," \
     "nothing left"
fi
[ "$part" != core ] || exit 0

# --- The tool: a dialogue file big enough to be killed in the middle of its import.
dialogue="$work/dialogue.txt"
awk 'BEGIN {
  split("привет погода сегодня хорошая дела работа вечер книга музыка дорога солнце город", w, " ");
  srand(7);
  for (i = 0; i < 40000; i++) {
    line = "";
    n = 1 + int(rand() * 5);
    for (j = 0; j < n; j++) line = line (j ? " " : "") w[1 + int(rand() * 12)] int(rand() * 50);
    printf "%s\r\n", line;
    if (i % 40 == 39) printf "-----\r\n";
  }
}' >"$dialogue"

# The expected results, from runs that were not disturbed; the length of a run aims the kills.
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

# The pair in a folder is the pair in another: both files, together.
same_pair() { cmp -s "$1/SentList.dat" "$2/SentList.dat" && cmp -s "$1/WordList.dat" "$2/WordList.dat"; }

declare -A tool=([new]=0 [append]=0)
caught=0
round=0
mkdir -p "$work/tool"
while [ "${tool[new]}" -lt "$kills" ] || [ "${tool[append]}" -lt "$kills" ]; do
  round=$((round + 1))
  target="$work/tool/target"
  rm -rf "$target"
  if ((round % 2)); then
    mode=new
    "$importer" --two-keys --repeat-check "$dialogue" "$target" >/dev/null 2>&1 &
  else
    mode=append
    cp -r "$work/old" "$target"
    "$importer" --append --two-keys --repeat-check "$dialogue" "$target" >/dev/null 2>&1 &
  fi
  pid=$!
  # Half the kills anywhere in a run, half in its last fifth or a little after it, where the
  # base is written.
  if ((round % 4 < 2)); then
    at=$(awk -v ms="$run_ms" -v r=$RANDOM 'BEGIN { printf "%.3f", ms * r / 32768 / 1000 }')
  else
    at=$(awk -v ms="$run_ms" -v r=$RANDOM 'BEGIN { printf "%.3f", ms * (0.8 + 0.3 * r / 32768) / 1000 }')
  fi
  sleep "$at"
  kill_now "$pid"
  # Caught while writing: a record, temporary files or a staging folder are there.
  if compgen -G "$target/.pvx-*" >/dev/null || compgen -G "$work/tool/.pvx-new-*" >/dev/null; then
    caught=$((caught + 1))
  fi
  # The next run's opening of the folder.
  "$core_loop" open-tool "$target"
  bad=""
  if [ $mode = new ]; then
    # No base at all, or the whole new base: never a folder with part of it.
    if [ -e "$target" ] && ! same_pair "$target" "$work/ref-new"; then bad="not the new base"; fi
  else
    if ! same_pair "$target" "$work/old" && ! same_pair "$target" "$work/ref-append"; then
      bad="neither the old pair nor the new one"
    fi
  fi
  # An append keeps the base as it was in staging copies in the base's folder.
  extra=$(find "$work/tool" -mindepth 1 ! -path "$target" ! -path "$target/SentList.dat" \
                ! -path "$target/WordList.dat" ! -path "$target/SentList.bk1" \
                ! -path "$target/WordList.bk1")
  [ -z "$extra" ] || bad="$bad; left after the next open: $extra"
  if [ -n "$bad" ]; then
    echo "kill_test: import ($mode), round $round: $bad" >&2
    ls -la "$target" >&2 || true
    exit 1
  fi
  tool[$mode]=$((${tool[$mode]} + 1))
done
echo "kill_test: the tool killed ${tool[new]} times making a new base and ${tool[append]} times" \
     "appending ($caught while writing the base, run ${run_ms} ms); every pair whole, nothing left"

# --- Writers killed, then a reader: forget, repair and an append.
readers="$work/readers"
mkdir -p "$readers"
cp -r "$work/ref-append" "$readers/big"
# A fault for repair to mend: an id that names no sentence.
printf '\xef\xeb\xee\xf5\xee>999999999-\r\n' >>"$readers/big/WordList.dat"
# A sentence of the dialogue to forget, as the base holds it.
forget_text=$(sed -n 3p "$readers/big/SentList.dat" | tr -d '\r' | iconv -f CP1251 -t UTF-8)
# Becomes the writer of kind $1 on the base in $2 (run it in a subshell), so that a kill
# reaches the writer itself.
write_kind() {
  case $1 in
    forget) exec "$base_tool" forget "$2" "$forget_text" ;;
    repair) exec "$base_tool" repair "$2" ;;
    append) exec "$importer" --append --two-keys "$dialogue" "$2" ;;
  esac
}
declare -A took_ms seen_kills
for kind in forget repair append; do
  cp -r "$readers/big" "$readers/new-$kind"
  "$base_tool" export "$readers/big" >"$readers/old.txt"
  best=
  for _ in 1 2 3; do
    rm -rf "$readers/time" && cp -r "$readers/big" "$readers/time"
    started=$(now_ms)
    (write_kind "$kind" "$readers/time") >/dev/null 2>&1
    took=$(($(now_ms) - started))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  took_ms[$kind]=$best
  (write_kind "$kind" "$readers/new-$kind") >/dev/null 2>&1
  "$base_tool" export "$readers/new-$kind" >"$readers/new-$kind.txt"
  if cmp -s "$readers/old.txt" "$readers/new-$kind.txt"; then
    echo "kill_test: $kind changed nothing, so a kill during it shows nothing" >&2
    exit 1
  fi
  seen_kills[$kind]=0
  while [ "${seen_kills[$kind]}" -lt "$kills" ]; do
    target="$readers/target"
    rm -rf "$target" && cp -r "$readers/big" "$target"
    write_kind "$kind" "$target" >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v ms="$best" -v r=$RANDOM 'BEGIN { printf "%.3f", ms * 1.1 * r / 32768 / 1000 }')"
    kill_now "$pid"
    if ! "$base_tool" export "$target" >"$readers/seen.txt" 2>"$readers/seen.err"; then
      echo "kill_test: $kind killed, then export failed: $(cat "$readers/seen.err")" >&2
      exit 1
    fi
    if ! cmp -s "$readers/seen.txt" "$readers/old.txt" &&
       ! cmp -s "$readers/seen.txt" "$readers/new-$kind.txt"; then
      echo "kill_test: $kind killed, then a reader saw neither the old pair nor the new one" >&2
      exit 1
    fi
    seen_kills[$kind]=$((${seen_kills[$kind]} + 1))
  done
done
echo "kill_test: killed ${seen_kills[forget]} times in forget (${took_ms[forget]} ms)," \
     "${seen_kills[repair]} in repair (${took_ms[repair]} ms) and ${seen_kills[append]} in an" \
     "append (${took_ms[append]} ms), each followed by export: 0 mixed pairs seen"
