#!/usr/bin/env bash
# Duration of one scan pass of the leader page: for twelve agents, for the six sample agents with a
# 100 MB (sparse) tool file beside them, and for 100 agents (CASES="12 6-huge 100" picks).
# Passes start 500 ms after the previous one ended, and each lists the marker folder once
# (VORN_DEBUG writes a line for it): pass duration = median gap between listings - 500 ms.
# BASELINE_BUILD=DIR measures the program of another build tree beside this one (see
# side_by_side.sh).
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/side_by_side.sh"
start_xvfb
# COMPOSITOR=picom|xcompmgr: the strips drawn with transparency, as on a compositing desktop,
# rather than opaque and shaped to their pets.
[ -n "${COMPOSITOR:-}" ] && start_compositor "$COMPOSITOR"
fill_marker_folder() {  # fill_marker_folder DIR CASE
  if [ "$2" = 6-huge ]; then
    # A runaway agent's tool file: fresh, so every pass reads it.
    write_sample_agents "$1"
    truncate -s 100M "$1/chat-a.tool"
  else
    mkdir -p "$1"
    for i in $(seq 1 "$2"); do
      write_agent "$1" "agent$i" chat "" "project$i" "https://example.org/r$i" Bash
    done
  fi
}
# pass_ms CASE BUILD: the median pass duration and the range of the gaps.
pass_ms() {
  local lines="$E2E_TMP/lines-$RANDOM" figures pid
  mkfifo "$lines"
  VORN_MARKER_DIR="$E2E_TMP/marker-$1" VORN_DEBUG= "$2/src/vorn" 2>"$lines" >/dev/null &
  pid=$!
  E2E_PIDS+=($pid)
  figures="$(python3 "$(dirname "$0")/stamp_lines.py" "read_dir(" 24 <"$lines")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  read -r median low high <<<"$figures"
  python3 -c "print(f'{$median - 500:.1f} ms (gaps {$low}..{$high} ms)')"
}
for case in ${CASES:-12 6-huge 100}; do
  fill_marker_folder "$E2E_TMP/marker-$case" "$case"
  label="$case agents"
  [ "$case" = 6-huge ] && label="6 agents and a 100 MB tool file"
  side_by_side "scan pass, $label" pass_ms "$case"
done
