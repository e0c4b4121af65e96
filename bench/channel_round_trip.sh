#!/usr/bin/env bash
# Page channel round trip: a page invokes a command 3,000 times back to back; the host stamps each
# arrival, so the median gap between arrivals is one full round trip seen from the host.
# BASELINE_BUILD=DIR measures the test program of another build tree beside this one (see
# side_by_side.sh).
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/side_by_side.sh"
start_xvfb
# round_trip BUILD: the figures of one run; the page is that of the source tree around BUILD.
round_trip() {
  local out="$E2E_TMP/out-$RANDOM" program="$1/tests/gtk/channel_program/vorn_channel_program" tree
  tree="$(dirname "$1")"
  local page="$tree/tests/gtk/channel_program/page" entry="--entry=index.html?bench=${CALLS:-3000}"
  if [ ! -x "$program" ]; then  # a tree from before the program moved under tests/
    program="$1/framework/gtk/demo/vorn_gtk_demo" page="$tree/framework/gtk/demo/page" entry=""
    export DEMO_ENTRY="bench.html?calls=${CALLS:-3000}"
  fi
  "$program" "$page" $entry >"$out" 2>/dev/null &
  local pid=$!
  E2E_PIDS+=($pid)
  wait_for 60 grep -q "report: bench" "$out"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  sed -n 's/^report: bench //p' "$out"
}
side_by_side "page channel round trip (host side)" round_trip
