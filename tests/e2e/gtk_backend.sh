#!/usr/bin/env bash
# The GTK backend on a real X server, through its test program: page channel, window placement on
# the work area, click-through, exit requests, tray menu, start-up failures.
source "$(dirname "$0")/lib.sh"
PROGRAM="$E2E_BUILD/tests/gtk/channel_program/vorn_channel_program"
PAGE="$E2E_ROOT/tests/gtk/channel_program/page"

echo "--- failures at start"
set +e
env -u DISPLAY "$PROGRAM" "$PAGE" >"$E2E_TMP/nodisplay.out" 2>"$E2E_TMP/nodisplay.err"; status=$?
set -e
check "no display: exit 101" test "$status" = 101
check "no display: message" grep -q "failed to start: cannot open an X display: DISPLAY is not set" "$E2E_TMP/nodisplay.err"

start_xvfb
start_desktop

set +e
timeout 30 "$PROGRAM" "$PAGE" --fail-setup=boom >"$E2E_TMP/setup.out" 2>"$E2E_TMP/setup.err" </dev/null; status=$?
set -e
check "failing setup hook: exit 101" test "$status" = 101
check "failing setup hook: report of thread main" grep -q "thread 'main'" "$E2E_TMP/setup.err"
check "failing setup hook: the hook's error" \
  grep -qx "Failed to setup app: error encountered during setup hook: boom" "$E2E_TMP/setup.err"

# start_program NAME: runs the program with its standard input on a pipe (fd 3) and output in NAME.out.
start_program() {
  mkfifo "$E2E_TMP/$1.in"
  "$PROGRAM" "$PAGE" <"$E2E_TMP/$1.in" >"$E2E_TMP/$1.out" 2>"$E2E_TMP/$1.err" &
  PROGRAM_PID=$!
  E2E_PIDS+=($PROGRAM_PID)
  exec 3>"$E2E_TMP/$1.in"
}
seen() { grep -q -- "$2" "$E2E_TMP/$1.out"; }

echo "--- page channel and placement"
start_program main
check "self test finished" wait_for 20 seen main "strip0 done"
check "navigation refused" wait_for 5 seen main "ok navigation stays home"
if grep -q "FAIL" "$E2E_TMP/main.out"; then fail "self test: $(grep FAIL "$E2E_TMP/main.out" | tr '\n' ';')"; else pass "self test checks"; fi
strip="$(xdotool search --onlyvisible --class vorn_channel_program | while read -r w; do
  g="$(window_geometry "$w")"; if [ "${g#* * }" = "1920 1050" ]; then echo "$w"; fi; done | head -1 || true)"
check "strip window covers the work area above the panel" test -n "$strip"
check "no taskbar entry, above others" sh -c "xprop -id $strip _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR && xprop -id $strip _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
screenshot gtk-backend
check "page drawn" test "$(pixel_at 160 1010)" = "224,64,90"

echo "--- page socket"
# ss lists the host's end of each page's connection under the listening socket's abstract name.
page_connections() { ss -xp state established 2>/dev/null | grep -c "@vorn-page-$1-.*pid=$1," || true; }
check "the page calls through the page socket" test "$(page_connections "$PROGRAM_PID")" -ge 1
socket_name="$(ss -xlp 2>/dev/null | grep -o "@vorn-page-$PROGRAM_PID-[0-9a-f-]*" | head -1 || true)"
# A process the program did not start is closed on before anything it writes is read, whichever
# page it names (page numbers are small: one of these is the strip's).
stranger="$(python3 "$E2E_ROOT/tests/e2e/page_socket_peer.py" "${socket_name#@}" stranger 2>&1)" || true
check "another process is refused" test "$stranger" = closed

echo "--- page channel without the page socket"
# A copy of the program outside the build tree has no extension beside it: script messages only.
mkdir -p "$E2E_TMP/elsewhere"
cp "$PROGRAM" "$E2E_TMP/elsewhere/"
"$E2E_TMP/elsewhere/vorn_channel_program" "$PAGE" >"$E2E_TMP/messages.out" 2>"$E2E_TMP/messages.err" </dev/null &
messages_pid=$!
E2E_PIDS+=($messages_pid)
check "self test finished" wait_for 20 seen messages "strip0 done"
if grep -q "FAIL" "$E2E_TMP/messages.out"; then fail "self test: $(grep FAIL "$E2E_TMP/messages.out" | tr '\n' ';')"; else pass "self test checks"; fi
check "no page socket" test "$(page_connections "$messages_pid")" = 0
kill "$messages_pid" 2>/dev/null || true; wait "$messages_pid" 2>/dev/null || true

echo "--- web process crash"
web="$(pgrep -P "$PROGRAM_PID" -f WebKitWebProcess | head -1 || true)"
if [ -n "$web" ]; then
  kill -9 "$web"
  check "the page is loaded again" eventually 20 '[ "$(grep -c "strip0 done" "$E2E_TMP/main.out")" -ge 2 ]'
else
  fail "web process found"
fi

echo "--- click-through"
xdotool mousemove 160 1010
check "an ignoring window does not take the mouse" eventually 5 '! takes_mouse "$strip"'
xdotool click 1
sleep 0.7
check "ignoring window lets the click pass" sh -c "! grep -q 'clicked box' '$E2E_TMP/main.out'"
echo "pass strip0 0" >&3
xdotool mousemove 161 1011
check "the window takes the mouse" eventually 5 'takes_mouse "$strip"'
xdotool click 1
check "receiving window takes the click" wait_for 5 seen main "strip0 clicked box"
echo "pass strip0 1" >&3
check "the window passes the mouse again" eventually 5 '! takes_mouse "$strip"'
xdotool click 1
sleep 0.7
check "back to passing clicks" test "$(grep -c 'clicked box' "$E2E_TMP/main.out")" = 1

echo "--- last window closed"
echo "close strip0" >&3
check "exit requested without a code" wait_for 5 seen main "exit requested: none"
echo "windows" >&3
check "still running without windows" wait_for 5 seen main "^windows: $"

echo "--- tray menu"
# The panel may embed the icon a little later than the program shows its window.
check "tray icon embedded" wait_for 10 window_named "Vorn channel program"
icon="$(window_named "Vorn channel program" || true)"
if [ -n "$icon" ]; then
  read -r ix iy iw ih <<<"$(window_geometry "$icon")"
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
  sleep 0.7
  screenshot gtk-backend-tray-menu
  menu="$(xdotool search --onlyvisible --class vorn_channel_program | while read -r w; do
    g="$(window_geometry "$w")"; set -- $g; if [ "$4" -lt 100 ] && [ "$3" -gt 30 ]; then echo "$w $g"; fi; done || true)"
  echo "  menu candidates: ${menu:-none}"
  menu="${menu%% *}"
  if [ -n "$menu" ]; then
    read -r mx my mw mh <<<"$(window_geometry "$menu")"
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1
  fi
  set +e; timeout 10 tail --pid="$PROGRAM_PID" -f /dev/null; wait "$PROGRAM_PID"; status=$?; set -e
  check "Quit in the tray menu ends with 0" test "$status" = 0
  check "exit requested with code 0" seen main "exit requested: 0"
fi
exec 3>&-

echo "--- exit code"
start_program code
check "the page is up" wait_for 20 seen code "strip0 done"
echo "quit 7" >&3
set +e; wait "$PROGRAM_PID"; status=$?; set -e
check "ask_exit code is the exit status" test "$status" = 7
exec 3>&-

e2e_finish
