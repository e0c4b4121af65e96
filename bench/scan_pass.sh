#!/usr/bin/env bash
# Duration of one scan pass of the leader page, for the six sample agents, for the same six with a
# 100 MB (sparse) tool file beside them, and for 100 agents.
# Passes start 500 ms after the previous one ended, and each lists the marker folder once
# (VORN_DEBUG writes a line for it): pass duration = median gap between listings - 500 ms.
source "$(dirname "$0")/../tests/e2e/lib.sh"
VORN="$E2E_BUILD/src/vorn"
start_xvfb
measure() {
  export VORN_MARKER_DIR="$E2E_TMP/marker-$1"
  if [ "$1" = 6 ]; then
    write_sample_agents "$VORN_MARKER_DIR"
  elif [ "$1" = 6-huge ]; then
    # A runaway agent's tool file: fresh, so every pass reads it.
    write_sample_agents "$VORN_MARKER_DIR"
    truncate -s 100M "$VORN_MARKER_DIR/chat-a.tool"
  else
    mkdir -p "$VORN_MARKER_DIR"
    for i in $(seq 1 "$1"); do
      write_agent "$VORN_MARKER_DIR" "agent$i" chat "" "project$i" "https://example.org/r$i" Bash
    done
  fi
  local figures pid
  mkfifo "$E2E_TMP/lines-$1"
  VORN_DEBUG= "$VORN" 2>"$E2E_TMP/lines-$1" >/dev/null &
  pid=$!
  E2E_PIDS+=($pid)
  figures="$(python3 "$(dirname "$0")/stamp_lines.py" "read_dir(" 24 <"$E2E_TMP/lines-$1")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  read -r median low high <<<"$figures"
  local label="$1 agents"
  [ "$1" = 6-huge ] && label="6 agents and a 100 MB tool file"
  echo "scan pass, $label: $(python3 -c "print(f'{$median - 500:.1f} ms (gaps {$low}..{$high} ms)')")"
}
measure 6
measure 6-huge
measure 100
