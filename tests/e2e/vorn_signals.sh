#!/usr/bin/env bash
# Ending by signal: SIGTERM, SIGINT and SIGHUP (a kill, Ctrl-C, logout) end vorn as "Quit Vorn"
# does, with status 0 and the tray icon's image file removed; a SIGHUP that its starter ignores
# (nohup) stays ignored. Started with standard error closed and VORN_DEBUG set, it draws its pets
# and still ends cleanly.
source "$(dirname "$0")/lib.sh"
need_vorn
SNI="$(dirname "$0")/sni.py"

start_xvfb
start_desktop
# A StatusNotifier host: the icon is then an image file that the exit must remove.
"$SNI" watch "$E2E_TMP/watcher.log" &
E2E_PIDS+=($!)
check "a StatusNotifier watcher runs" wait_for 10 grep -q watching "$E2E_TMP/watcher.log"
export VORN_MARKER_DIR="$E2E_TMP/marker"

tray_file() { echo "${XDG_RUNTIME_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}/vorn-tray-$1/vorn.png"; }
# ends_cleanly NAME PID SIGNAL: the signal ends the program with 0 and its tray file goes.
ends_cleanly() {
  local icon status
  icon="$(tray_file "$2")"
  check "$1: the tray icon's image is written" wait_for 20 test -s "$icon"
  kill -s "$3" "$2"
  # A program that stays is a failure, not a hang of the whole run.
  set +e; timeout 10 tail --pid="$2" -f /dev/null || kill -s KILL "$2"; wait "$2"; status=$?; set -e
  check "$1: exit status 0 (got $status)" test "$status" = 0
  check "$1: the tray icon's image is removed" test ! -e "$icon"
}

for signal in TERM INT HUP; do
  echo "--- SIG$signal"
  # Started as from a terminal whatever this run inherited: a run started in the background of a
  # script ignores SIGINT, and vorn keeps a signal its starter ignored.
  env --default-signal="$signal" "$VORN" >/dev/null 2>"$E2E_TMP/$signal.err" &
  pid=$!; E2E_PIDS+=($pid)
  ends_cleanly "SIG$signal" "$pid" "$signal"
done

echo "--- started under nohup"
(trap '' HUP; exec "$VORN" >/dev/null 2>"$E2E_TMP/nohup.err") &
pid=$!; E2E_PIDS+=($pid)
check "the tray icon's image is written" wait_for 20 test -s "$(tray_file "$pid")"
kill -s HUP "$pid"
sleep 2
check "an ignored SIGHUP leaves it running" kill -0 "$pid"
ends_cleanly "then SIGTERM" "$pid" TERM

echo "--- standard error closed, VORN_DEBUG set"
write_sample_agents "$VORN_MARKER_DIR"
# Its debug lines must not reach whatever would otherwise take descriptor 2 (the X connection).
VORN_DEBUG=1 "$VORN" >/dev/null 2>&- &
pid=$!; E2E_PIDS+=($pid)
# The waiting pet chat-b of the sample list stands centred at 576.
check "the pets are drawn" screenshot_until 20 vorn-stderr-closed '[ "$(count_not_black "$shot" 546 960 60 88)" -gt 200 ]'
check "it is still running" kill -0 "$pid"
ends_cleanly "then SIGTERM" "$pid" TERM

e2e_finish
