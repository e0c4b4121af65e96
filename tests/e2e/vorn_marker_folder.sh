#!/usr/bin/env bash
# The real program with a marker folder another user could reach: a folder of another user is
# refused (one line on standard error, nothing written, no pets) until it is the user's own again;
# a FIFO left at an answer file's name does not freeze the program when Allow is clicked.
source "$(dirname "$0")/lib.sh"
need_vorn

start_xvfb
start_desktop
export VORN_MARKER_DIR="$E2E_TMP/marker"
write_sample_agents "$VORN_MARKER_DIR"
chown 54321:54321 "$VORN_MARKER_DIR"
chmod 0777 "$VORN_MARKER_DIR"
"$VORN" >/dev/null 2>"$E2E_TMP/vorn.err" &
VORN_PID=$!
E2E_PIDS+=($VORN_PID)

echo "--- another user's folder"
check "the strip window appears" eventually 15 '[ -n "$(big_windows vorn)" ]'
sleep 9  # two more heartbeats and many scan passes
check "one line says which folder and why" test "$(cat "$E2E_TMP/vorn.err")" = \
  "vorn: not using the marker folder $VORN_MARKER_DIR: it belongs to another user (uid 54321)"
check "no heartbeat file in it" test ! -e "$VORN_MARKER_DIR/.alive"
screenshot vorn-refused-folder
check "no pets are drawn" test "$(count_not_black "$E2E_SHOTS/e2e-vorn-refused-folder.png" 0 900 1920 150)" -lt 50

echo "--- the folder made the user's own"
chown 0:0 "$VORN_MARKER_DIR"
chmod 0700 "$VORN_MARKER_DIR"
check "the heartbeat takes it up" wait_for 6 test -e "$VORN_MARKER_DIR/.alive"
check "the Allow button is drawn" screenshot_until 15 vorn-folder-taken-up '[ -n "$(colour_box "$shot" "#38B359")" ]'

echo "--- a FIFO at the answer file"
mkfifo "$VORN_MARKER_DIR/chat-c.ans"
read -r ax ay _ <<<"$(colour_box "$shot" '#38B359')"
strip="$(strip_window)" || true
if [ -n "${ax:-}" ] && [ -n "$strip" ]; then
  xdotool mousemove "$ax" "$ay"
  eventually 5 'takes_mouse "$strip"' || true
  xdotool click 1
  sleep 1
  check "the FIFO is left as it is" test -p "$VORN_MARKER_DIR/chat-c.ans"
  rm "$VORN_MARKER_DIR/chat-c.ask"
  check "the program goes on: the request answered elsewhere loses its buttons" \
    screenshot_until 10 vorn-fifo-answer '[ -z "$(colour_box "$shot" "#38B359")" ]'
  kill -s TERM "$VORN_PID" 2>/dev/null || true
  set +e; timeout 10 tail --pid="$VORN_PID" -f /dev/null; wait "$VORN_PID"; status=$?; set -e
  check "the program still answers: it ends at once with status 0 (got $status)" test "$status" = 0
else
  fail "the Allow button and the strip found"
fi

e2e_finish
