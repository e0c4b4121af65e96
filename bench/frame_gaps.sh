#!/usr/bin/env bash
# Frames drawn while the leader scans: the gaps between the frames the strip shows, across a scan
# pass and between passes, with AGENTS working agents (12 by default; the strip shows twelve pets,
# moving at 24 frames a second, every 50 ms on a 60 Hz frame clock, and more agents make longer
# passes). A page whose calls kept it from drawing shows longer gaps across its passes.
# BASELINE_BUILD=DIR measures the program of another build tree beside this one (see
# side_by_side.sh).
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/side_by_side.sh"
start_xvfb
# COMPOSITOR=picom|xcompmgr: the strips drawn with transparency, as on a compositing desktop,
# rather than opaque and shaped to their pets.
[ -n "${COMPOSITOR:-}" ] && start_compositor "$COMPOSITOR"
markers="$E2E_TMP/markers"
mkdir -p "$markers"
for i in $(seq 1 "${AGENTS:-12}"); do write_agent "$markers" "agent$i" chat "" "project$i" "https://example.org/r$i" Bash; done
# gaps BUILD: the gaps of one run.
gaps() {
  local lines="$E2E_TMP/lines-$RANDOM" pid strip figures
  mkfifo "$lines"
  VORN_MARKER_DIR="$markers" VORN_DEBUG= "$1/src/vorn" 2>"$lines" >/dev/null &
  pid=$!
  E2E_PIDS+=($pid)
  exec 4<"$lines"
  eventually 30 '[ -n "$(big_windows vorn)" ]'
  sleep 3  # the page loaded and its pets walking
  strip="$(big_windows vorn | head -1 | cut -d' ' -f1)"
  figures="$(/usr/bin/python3 "$(dirname "$0")/frame_gaps.py" "$strip" "${SECONDS_MEASURED:-20}" <&4 2>&1)" || true
  exec 4<&-
  kill "$pid"; wait "$pid" 2>/dev/null || true
  read -r across n_across between n_between pass <<<"$figures"
  if [ -n "$pass" ]; then
    echo "across a pass $across ms ($n_across gaps), between passes $between ms ($n_between gaps); pass $pass ms"
  else
    echo "not measured: ${figures:-no strip window}"
  fi
}
side_by_side "frame gaps, ${AGENTS:-12} agents" gaps
