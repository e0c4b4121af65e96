#!/usr/bin/env bash
# Frames drawn while the leader scans: the gaps between the frames the strip shows, across a scan
# pass and between passes, with twelve working agents (24 frames a second, every 50 ms on a 60 Hz
# frame clock). A page whose calls kept it from drawing shows longer gaps across its passes.
# BASELINE_BUILD=DIR measures the program of another build tree beside this one, in alternating
# rounds (ROUNDS, 3 by default).
source "$(dirname "$0")/../tests/e2e/lib.sh"
start_xvfb
markers="$E2E_TMP/markers"
mkdir -p "$markers"
for i in $(seq 1 12); do write_agent "$markers" "agent$i" chat "" "project$i" "https://example.org/r$i" Bash; done
# gaps PROGRAM: "across N between N pass" of one run, in milliseconds.
gaps() {
  local lines="$E2E_TMP/lines-$RANDOM" pid strip figures
  mkfifo "$lines"
  VORN_MARKER_DIR="$markers" VORN_DEBUG= "$1" 2>"$lines" >/dev/null &
  pid=$!
  E2E_PIDS+=($pid)
  exec 4<"$lines"
  wait_for 30 test -n "$(big_windows vorn)"
  sleep 3  # the page loaded and its pets walking
  strip="$(big_windows vorn | head -1 | cut -d' ' -f1)"
  figures="$(/usr/bin/python3 "$(dirname "$0")/frame_gaps.py" "$strip" "${SECONDS_MEASURED:-20}" <&4)"
  exec 4<&-
  kill "$pid"; wait "$pid" 2>/dev/null || true
  read -r across n_across between n_between pass <<<"$figures"
  echo "across a pass $across ms ($n_across gaps), between passes $between ms ($n_between gaps); pass $pass ms"
}
programs=("$E2E_BUILD/src/vorn")
[ -n "${BASELINE_BUILD:-}" ] && programs+=("$BASELINE_BUILD/src/vorn")
for round in $(seq 1 "${ROUNDS:-$([ -n "${BASELINE_BUILD:-}" ] && echo 3 || echo 1)}"); do
  for program in "${programs[@]}"; do
    tag=""
    [ "${#programs[@]}" -gt 1 ] && tag=" [${program%/src/vorn}]"
    echo "frame gaps, 12 agents$tag: $(gaps "$program")"
  done
done
