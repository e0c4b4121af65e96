#!/usr/bin/env bash
# Page channel round trip: a page invokes a command 3,000 times back to back; the host stamps each
# arrival, so the median gap between arrivals is one full round trip seen from the host.
source "$(dirname "$0")/../tests/e2e/lib.sh"
DEMO="$E2E_BUILD/framework/gtk/demo/vorn_gtk_demo"
start_xvfb
DEMO_ENTRY="bench.html?calls=${CALLS:-3000}" "$DEMO" "$E2E_ROOT/framework/gtk/demo/page" >"$E2E_TMP/out" 2>/dev/null &
E2E_PIDS+=($!)
wait_for 60 grep -q "report: bench" "$E2E_TMP/out"
echo "page channel round trip (host side): $(sed -n 's/^report: bench //p' "$E2E_TMP/out")"
