#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a layer above its own (or of a sibling layer).
# The layers, bottom up: common <- base <- engine <- settings, import <- app <- ui, cli (the
# window and the command-line tools, side by side).
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([common]=0 [base]=1 [engine]=2 [settings]=3 [import]=3 [app]=4 [ui]=5 [cli]=5)
status=0
while IFS=: read -r file _ line; do
  from=${file#src/}; from=${from%%/*}
  to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$line")
  [ -n "${rank[$to]:-}" ] || continue
  if [ "$to" != "$from" ] && [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "layer_check: $file includes $to/, which is not below $from/"
    status=1
  fi
done < <(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src)
[ $status -eq 0 ] && echo "layer_check: every include points down"
exit $status
