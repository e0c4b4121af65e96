#!/usr/bin/env bash
# Runs every benchmark against the build in build/ and prints the figures (no pass or fail).
set -uo pipefail
cd "$(dirname "$0")"
for bench in channel_round_trip scan_pass frame_gaps desk_cost yardsticks; do
  echo "=== $bench"
  dbus-run-session -- bash "$bench.sh" 2> >(grep -v -e '^dbus-daemon' -e SpiRegistry -e 'libEGL' >&2)
done
