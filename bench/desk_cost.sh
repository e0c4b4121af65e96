#!/usr/bin/env bash
# CPU and PSS of vorn and its web processes over 30 s with the six sample agents, compositing off,
# on one strip (Xvfb) and on two strips (Xorg with the dummy driver).
source "$(dirname "$0")/../tests/e2e/lib.sh"
VORN="$E2E_BUILD/src/vorn"
SECONDS_MEASURED="${MEASURE_SECONDS:-30}"
export VORN_MARKER_DIR="$E2E_TMP/marker"
write_sample_agents "$VORN_MARKER_DIR"

run_and_measure() {
  "$VORN" >/dev/null 2>&1 &
  local pid=$!
  E2E_PIDS+=($pid)
  sleep 8  # start-up, first scans and sprites loaded
  echo "$1:"
  python3 "$(dirname "$0")/proc_cost.py" "$pid" "$SECONDS_MEASURED" | grep -v "^figures:"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

start_xvfb
run_and_measure "one strip (1920x1080)"
kill "${E2E_PIDS[0]}"
E2E_PIDS=("${E2E_PIDS[@]:1}")
start_xorg_dummy
xrandr --output DUMMY0 --mode 1920x1080; xrandr --addmode DUMMY1 1920x1080
xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0; xrandr >/dev/null
run_and_measure "two strips (2 x 1920x1080)"
