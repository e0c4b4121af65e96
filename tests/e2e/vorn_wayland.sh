#!/usr/bin/env bash
# The vorn program in Wayland sessions: headless weston and headless mutter, each with XWayland.
# With WAYLAND_DISPLAY set it runs through XWayland (its strip window is an X window, no process
# of it talks to the compositor) and draws its pets; with no X display it says so in one line and
# exits 101. Where the compositor puts the strip and whether it keeps it above differ: weston 10's
# X window manager places it itself, weston knows no keep-above, mutter honours both. Each
# compositor is a part of its own: one that dies leaves the other's checks to run.
source "$(dirname "$0")/lib.sh"
need_vorn
export VORN_MARKER_DIR="$E2E_TMP/marker"
write_sample_agents "$VORN_MARKER_DIR"

# start_vorn: the program on the session's displays, its X strip window in $strip.
start_vorn() {
  "$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
  VORN_PID=$!
  E2E_PIDS+=($VORN_PID)
  check "its strip window appears on the XWayland display" eventually 20 '[ -n "$(big_windows vorn)" ]'
  strip="$(strip_window)" || true
}
stop_vorn() { kill "$VORN_PID" 2>/dev/null || true; wait "$VORN_PID" 2>/dev/null || true; }

# check_wayland_untouched: a plain Wayland client started beside the program is seen connected to
# the compositor, and neither the program nor WebKit's processes are.
check_wayland_untouched() {
  weston-simple-shm >/dev/null 2>&1 &
  local probe=$!
  check "a Wayland client beside vorn is seen" eventually 10 'wayland_clients | grep -q "^weston-simple"'
  local clients
  clients="$(wayland_clients | sort -u | tr '\n' ' ')"
  check "no process of vorn is a Wayland client (clients: $clients)" \
    sh -c '! echo "$1" | grep -qiE "(^| )(vorn|WebKit)"' _ "$clients"
  kill "$probe" 2>/dev/null || true; wait "$probe" 2>/dev/null || true  # gone with a compositor that died
}

# check_pets_drawn NAME: the strip window as the X server holds it shows the pets and the buttons.
check_pets_drawn() {
  local name="$1" deadline=$((SECONDS + 20)) h
  shot="$E2E_SHOTS/e2e-$name.png"
  until import -window "$strip" "$shot" 2>/dev/null && [ -n "$(colour_box "$shot" '#38B359')" ] &&
    [ -n "$(colour_box "$shot" '#4C70DB')" ]; do
    [ "$SECONDS" -ge "$deadline" ] && break
    sleep 0.5
  done
  h="$(identify -format '%h' "$shot" 2>/dev/null || echo 0)"
  check "Allow and Deny drawn over the asking pet" test -n "$(colour_box "$shot" '#38B359')" -a -n "$(colour_box "$shot" '#CC4242')"
  check "Start fresh drawn over the stuck pet" test -n "$(colour_box "$shot" '#4C70DB')"
  check "pets drawn along the bottom edge" test "$(count_not_black "$shot" 0 $((h - 120)) 1880 120)" -gt 2000
  check "the sky above the pets is clear" test "$(count_not_black "$shot" 0 0 1880 500)" -lt 50
}

weston_part() {
  echo "--- weston"
  start_weston || { fail "weston starts with XWayland"; tail -n 5 "$E2E_TMP/weston.log"; e2e_finish; }
  echo "--- no X display"
  # A case per line: what DISPLAY holds (nothing: unset), and what the line must say.
  local display says status
  while IFS='|' read -r display says; do
    set +e
    if [ -z "$display" ]; then
      env -u DISPLAY "$VORN" >/dev/null 2>"$E2E_TMP/nox.err"; status=$?
    else
      DISPLAY="$display" "$VORN" >/dev/null 2>"$E2E_TMP/nox.err"; status=$?
    fi
    set -e
    check "DISPLAY=${display:-(unset)}: exit status 101" test "$status" = 101
    check "DISPLAY=${display:-(unset)}: one line says why ($(grep -v "^thread 'main' failed:$" "$E2E_TMP/nox.err"))" \
      test "$(grep -v "^thread 'main' failed:$" "$E2E_TMP/nox.err")" = "vorn: failed to start: $says"
  done <<'CASES'
|cannot open an X display: DISPLAY is not set (on Wayland the strips need XWayland)
:9999|cannot open the X display :9999
CASES

  echo "--- on XWayland"
  start_vorn
  check_pets_drawn vorn-weston
  check_wayland_untouched
  # weston 14 dies when a window of the utility type is moved, as a strip off its work area is.
  check "the strip has the normal window type" \
    sh -c 'xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_NORMAL$"' _ "$strip"
  # weston does not keep the strip above, so a window to witness clicks would cover it: no clicks here.
  echo "  info weston placed the strip at $(big_windows vorn | cut -d' ' -f2-), state: $(xprop -id "$strip" _NET_WM_STATE 2>/dev/null | sed 's/.*= *//')"
  check "weston still runs" still_running "$E2E_WAYLAND_PID" "$E2E_TMP/weston.log"
  stop_vorn
  stop_wayland
}

mutter_part() {
  echo "--- mutter, with GDK_BACKEND=wayland in the environment"
  start_mutter || { fail "mutter starts with XWayland"; tail -n 5 "$E2E_TMP/mutter.log"; e2e_finish; }
  GDK_BACKEND=wayland start_vorn
  check_pets_drawn vorn-mutter
  check_wayland_untouched
  check "the strip on the work area" strip_at "0 0 1920 1080"
  local state ax ay
  state="$(xprop -id "$strip" _NET_WM_STATE 2>&1)"
  check "kept above, no taskbar or pager entry" sh -c "echo '$state' | grep -q ABOVE && echo '$state' | grep -q SKIP_TASKBAR && echo '$state' | grep -q SKIP_PAGER"
  start_click_witness 1000x800+100+100
  check "a window opened later stays below the strip" eventually 5 \
    '[ "$(xprop -root _NET_CLIENT_LIST_STACKING | sed "s/.*# //; s/, /\n/g" | tail -n1)" = "$(printf 0x%x "$strip")" ]'
  read -r ax ay _ _ <<<"$(colour_box "$shot" '#38B359')"
  if [ -n "${ax:-}" ]; then
    check_allow_click "$strip" "$ax" "$ay" "$VORN_MARKER_DIR/chat-c.ans"
  else
    fail "Allow found on screen"
  fi
  check "mutter still runs" still_running "$E2E_WAYLAND_PID" "$E2E_TMP/mutter.log"
  stop_vorn
  stop_wayland
}

e2e_part weston weston_part
e2e_part mutter mutter_part
e2e_finish
