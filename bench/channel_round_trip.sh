#!/usr/bin/env bash
# Page channel round trip: a page invokes a command 3,000 times back to back; the host stamps each
# arrival, so the median gap between arrivals is one full round trip seen from the host.
# BASELINE_BUILD=DIR measures the test program of another build tree beside this one, in
# alternating rounds (ROUNDS, 3 by default); its page is that tree's.
source "$(dirname "$0")/../tests/e2e/lib.sh"
start_xvfb
# round_trip BUILD SOURCE_TREE: the figures of one run.
round_trip() {
  local out="$E2E_TMP/out-$RANDOM" program="$1/tests/gtk/channel_program/vorn_channel_program"
  local page="$2/tests/gtk/channel_program/page" entry="--entry=index.html?bench=${CALLS:-3000}"
  if [ ! -x "$program" ]; then  # a tree from before the program moved under tests/
    program="$1/framework/gtk/demo/vorn_gtk_demo" page="$2/framework/gtk/demo/page" entry=""
    export DEMO_ENTRY="bench.html?calls=${CALLS:-3000}"
  fi
  "$program" "$page" $entry >"$out" 2>/dev/null &
  local pid=$!
  E2E_PIDS+=($pid)
  wait_for 60 grep -q "report: bench" "$out"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  sed -n 's/^report: bench //p' "$out"
}
builds=("$E2E_BUILD")
[ -n "${BASELINE_BUILD:-}" ] && builds+=("$BASELINE_BUILD")
for round in $(seq 1 "${ROUNDS:-$([ -n "${BASELINE_BUILD:-}" ] && echo 3 || echo 1)}"); do
  for build in "${builds[@]}"; do
    tag=""
    [ "${#builds[@]}" -gt 1 ] && tag=" [$build]"
    echo "page channel round trip (host side)$tag: $(round_trip "$build" "$(dirname "$build")")"
  done
done
