#!/usr/bin/env bash
# One vorn per user and X display. A second start in the same session (autostart and the menu
# entry both) says in one line that vorn is already running and ends with status 0, leaving the
# first untouched: one strip, one tray icon, its heartbeat going on. ":N", ":N.0" and "unix:N" are
# one session; another display is another. A first vorn that was killed (kill -9) does not keep
# the next one from starting.
source "$(dirname "$0")/lib.sh"
need_vorn

start_xvfb
start_desktop
# The private runtime folder that a login session has.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export VORN_MARKER_DIR="$E2E_TMP/marker"
write_sample_agents "$VORN_MARKER_DIR"
number="${DISPLAY#:}"
strip_shown() { strip_window >/dev/null; }

"$VORN" >/dev/null 2>"$E2E_TMP/first.err" &
first=$!
E2E_PIDS+=($first)
strip="$(strip_window)" || fail "the first vorn shows its strip"
check "the first vorn shows its tray icon" eventually 15 '[ -n "$(tray_icons vorn)" ]'

echo "--- started again in the same session"
while read -r spelling; do
  # A second vorn that stays is the fault looked for: it is ended, not waited for.
  set +e; DISPLAY="$spelling" timeout 20 "$VORN" >"$E2E_TMP/second.out" 2>"$E2E_TMP/second.err"; status=$?; set -e
  check "DISPLAY=$spelling: it ends with status 0 (got $status)" test "$status" = 0
  check "DISPLAY=$spelling: one line says vorn is already running ($(head -c 200 "$E2E_TMP/second.err"))" \
    test "$(cat "$E2E_TMP/second.err")" = "vorn: Vorn is already running on display :$number"
  check "DISPLAY=$spelling: nothing on standard output" test ! -s "$E2E_TMP/second.out"
done <<CASES
:$number
:$number.0
unix:$number
CASES
screenshot single-instance
check "the first goes on" kill -0 "$first"
check "one strip, the first's" test "$(big_windows vorn | cut -d' ' -f1)" = "$strip"
check "one tray icon" test "$(tray_icons vorn | wc -l)" = 1
beat="$(mtime_of "$VORN_MARKER_DIR/.alive")"
check "the first's heartbeat goes on" eventually 10 '[ "$(mtime_of "$VORN_MARKER_DIR/.alive")" != "$beat" ]'

echo "--- another display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$E2E_TMP/display2" >"$E2E_TMP/x2.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 15 test -s "$E2E_TMP/display2"
other=":$(head -n1 "$E2E_TMP/display2")"
wait_for 10 env DISPLAY="$other" xdpyinfo
DISPLAY="$other" "$VORN" >/dev/null 2>"$E2E_TMP/other.err" &
other_pid=$!
E2E_PIDS+=($other_pid)
DISPLAY="$other" check "on $other a vorn of its own starts" strip_shown
check "it does not say one is running" sh -c "! grep -q 'already running' '$E2E_TMP/other.err'"
kill "$other_pid"

echo "--- after a crash"
kill -9 "$first"
wait "$first" 2>/dev/null || true
"$VORN" >/dev/null 2>"$E2E_TMP/next.err" &
next=$!
E2E_PIDS+=($next)
check "the next start shows its strip" strip_shown
check "it keeps running" kill -0 "$next"
check "it does not say one is running" sh -c "! grep -q 'already running' '$E2E_TMP/next.err'"
kill "$next"
set +e; wait "$next"; status=$?; set -e
check "it ends with status 0 when told to" test "$status" = 0

e2e_finish
