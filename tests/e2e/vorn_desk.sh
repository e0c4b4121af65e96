#!/usr/bin/env bash
# The vorn program on one monitor (Xvfb, openbox, tint2): heartbeat, the strip window on the work
# area, pets drawn, Allow/Deny with click-through, dismiss, open link, start fresh, closing the
# windows, the tray's Quit, the debug line, and starting without a display.
source "$(dirname "$0")/lib.sh"
need_vorn
REPO="https://github.com/vorn-desk/vorn"

echo "--- no display"
set +e
env -u DISPLAY VORN_MARKER_DIR="$E2E_TMP/none" "$VORN" >/dev/null 2>"$E2E_TMP/nodisplay.err"; status=$?
set -e
check "exit status 101" test "$status" = 101
check "says it failed to start" grep -q "^vorn: failed to start: " "$E2E_TMP/nodisplay.err"

start_xvfb
start_desktop
make_stubs xdg-open x-terminal-emulator
start_click_witness 1000x600+100+100
remember_desktop

export VORN_MARKER_DIR="$E2E_TMP/marker/agents"  # missing: the heartbeat creates it
unset VORN_DEBUG
"$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
VORN_PID=$!
E2E_PIDS+=($VORN_PID)

echo "--- heartbeat"
check ".alive appears in the new marker folder" wait_for 10 test -e "$VORN_MARKER_DIR/.alive"
first="$(mtime_of "$VORN_MARKER_DIR/.alive")"
eventually 6 '[ "$(mtime_of "$VORN_MARKER_DIR/.alive")" != "$first" ]' || true
second="$(mtime_of "$VORN_MARKER_DIR/.alive")"
eventually 6 '[ "$(mtime_of "$VORN_MARKER_DIR/.alive")" != "$second" ]' || true
third="$(mtime_of "$VORN_MARKER_DIR/.alive")"
check "its time advances every 4 s ($first $second $third)" test $((third - second)) -ge 3 -a $((third - second)) -le 5

echo "--- strip window"
check "one strip window" eventually 10 '[ -n "$(big_windows vorn)" ]'
check "exactly on the work area above the panel" strip_at "0 0 1920 1050"
strip="$(strip_window)" || true
state="$(xprop -id "$strip" _NET_WM_STATE)"
check "kept above, no taskbar or pager entry" sh -c "echo '$state' | grep -q ABOVE && echo '$state' | grep -q SKIP_TASKBAR && echo '$state' | grep -q SKIP_PAGER"

echo "--- pets of the sample list"
write_sample_agents "$VORN_MARKER_DIR"
# Five roots share 1920 px: the waiting pets (which stand still) are centred at 576 and 1344.
pets_drawn() { [ "$(count_not_black "$shot" 546 960 60 88)" -gt 200 ] && [ "$(count_not_black "$shot" 1314 960 60 88)" -gt 200 ]; }
screenshot_until 15 vorn-sample 'pets_drawn && [ -n "$(colour_box "$shot" "#4C70DB")" ]' || true
check "waiting pet chat-b drawn at its slot" test "$(count_not_black "$shot" 546 960 60 88)" -gt 200
check "waiting pet chat-d drawn at its slot" test "$(count_not_black "$shot" 1314 960 60 88)" -gt 200
check "Allow and Deny over the asking pet" test -n "$(colour_box "$shot" '#38B359')" -a -n "$(colour_box "$shot" '#CC4242')"
check "Start fresh over the stuck pet" test -n "$(colour_box "$shot" '#4C70DB')"
check "the desktop shows above the pets" test "$(count_changed "$shot" 0 0 1920 600)" -lt 50

# A popup over the still pet chat-b and the moving pets beside it, shown for a second and gone: the
# strip shows the pets again where it was, with nothing of the popup left.
/usr/bin/python3 -c 'import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, GLib
popup = Gtk.Window(type=Gtk.WindowType.POPUP)
popup.move(300, 900)
popup.set_default_size(600, 150)
css = Gtk.CssProvider()
css.load_from_data(b"window { background: #E0FF10; }")
popup.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
popup.show()
GLib.timeout_add(1000, Gtk.main_quit)
Gtk.main()' 2>>"$E2E_TMP/popup.log"
screenshot_until 5 vorn-uncovered 'pets_drawn && [ -z "$(colour_box "$shot" "#E0FF10")" ]' || true
check "a popup gone from over the pets leaves them drawn" pets_drawn
check "and nothing of the popup behind" test -z "$(colour_box "$shot" '#E0FF10')"

echo "--- actions"
find "$VORN_MARKER_DIR" -mindepth 1 ! -name .alive -delete
future=$(( $(date +%s) + 86400 ))  # an alert that stays calm, so its pet stands still
write_agent "$VORN_MARKER_DIR" w-ask chat "" asking "$REPO" "" wait $'Bash\nls'
write_agent "$VORN_MARKER_DIR" w-alert chat "" alerting "$REPO" "" alert
write_agent "$VORN_MARKER_DIR" w-link chat "" linking "$REPO" "" wait
write_agent "$VORN_MARKER_DIR" w-stuck chat "" stuck "$REPO" Bash "" "" "same failure again"
for i in 0 1 2 3; do id=(w-ask w-alert w-link w-stuck); touch -d "@$((future + i))" "$VORN_MARKER_DIR/${id[$i]}"; done
# Four roots share 1920 px: slots centred at 240, 720, 1200, 1680, and Allow stands about 35 px
# left of its pet's centre. A scan that met only some of the new files lays out fewer slots (two:
# Allow at 445), and the pets move once the next scan sees them all: Allow in the first of four.
allow_on_first_pet() { local x; read -r x _ <<<"$(colour_box "$shot" '#38B359')"; [ -n "$x" ] && [ "$x" -lt 260 ]; }
check "the new agents are drawn" screenshot_until 15 vorn-actions 'allow_on_first_pet'
read -r ax ay _ _ <<<"$(colour_box "$shot" '#38B359')"
read -r dx dy _ _ <<<"$(colour_box "$shot" '#CC4242')"
if [ -n "${ax:-}" ] && [ -n "${dx:-}" ]; then
  check_allow_click "$strip" "$ax" "$ay" "$VORN_MARKER_DIR/w-ask.ans"
  xdotool mousemove "$dx" "$dy"; eventually 5 'takes_mouse "$strip"' || true; xdotool click 1
  check "Deny writes exactly \"deny\"" eventually 5 '[ "$(cat "$VORN_MARKER_DIR/w-ask.ans" 2>/dev/null)" = deny ]'
  xdotool mousemove 500 400
  check "moving away lets the mouse pass again" eventually 5 '! takes_mouse "$strip"'
  below="$(clicks_below)"
  xdotool click 1
  check "then clicks reach the window below again" eventually 5 '[ "$(clicks_below)" -gt "$below" ]'
else
  fail "Allow and Deny buttons found on screen"
fi
# Pets stand 92 px tall on the strip's bottom edge.
xdotool mousemove 720 1004; eventually 5 'takes_mouse "$strip"' || true; xdotool click 1
check "a click on the alerting pet removes its flag file" wait_for 3 test ! -e "$VORN_MARKER_DIR/w-alert.flag"
xdotool mousemove 1200 1004; eventually 5 'takes_mouse "$strip"' || true; xdotool click 1
check "a click on a pet opens its repository" wait_for 5 sh -c "cat '$E2E_TMP'/started/xdg-open.* 2>/dev/null | grep -qx 'arg=$REPO'"
screenshot vorn-fresh
read -r fx fy _ _ <<<"$(colour_box "$E2E_SHOTS/e2e-vorn-fresh.png" '#4C70DB')"
if [ -n "${fx:-}" ]; then
  xdotool mousemove "$fx" "$fy"; eventually 5 'takes_mouse "$strip"' || true; xdotool click 1
  check "Start fresh starts a terminal in the agent's folder" \
    wait_for 5 sh -c "cat '$E2E_TMP'/started/x-terminal-emulator.* 2>/dev/null | grep -qx 'cwd=$E2E_TMP/work-w-stuck'"
  check "the terminal runs the coding agent" sh -c "cat '$E2E_TMP'/started/x-terminal-emulator.* | grep -q '^arg=claude'"
else
  fail "Start fresh button found on screen"
fi
xdotool mousemove 10 10

echo "--- work area change"
restart_panel 60
check "the strip follows a taller panel" wait_for 8 strip_at "0 0 1920 1020"

echo "--- windows closed by the user"
old="$(big_windows vorn | cut -d' ' -f1)"
wmctrl -i -c "$old"
strip_is_new() { local id; id="$(big_windows vorn | cut -d' ' -f1)"; [ -n "$id" ] && [ "$id" != "$old" ]; }
check "the strip comes back" wait_for 6 strip_is_new
check "still on the work area" wait_for 6 strip_at "0 0 1920 1020"
check "the program keeps running" kill -0 "$VORN_PID"

echo "--- tray"
icon=""
for w in $(xdotool search --class vorn 2>/dev/null); do
  read -r _ _ iw ih <<<"$(window_geometry "$w")"
  if [ "$iw" -le 64 ] && [ "$iw" -ge 8 ] && [ "$ih" -le 64 ] && xwininfo -id "$w" | grep -q IsViewable; then icon="$w"; fi
done
check "tray icon in the panel" test -n "$icon"
if [ -n "$icon" ]; then
  read -r ix iy iw ih <<<"$(window_geometry "$icon")"
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
  sleep 0.8
  screenshot vorn-tray-menu
  menu=""
  for w in $(xdotool search --onlyvisible --class vorn 2>/dev/null); do
    read -r _ _ mw mh <<<"$(window_geometry "$w")"
    if [ "$mh" -lt 100 ] && [ "$mw" -gt 30 ] && [ "$mw" -lt 400 ]; then menu="$w"; fi
  done
  if [ -n "$menu" ]; then
    read -r mx my mw mh <<<"$(window_geometry "$menu")"
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1
  fi
  set +e; timeout 10 tail --pid="$VORN_PID" -f /dev/null; wait "$VORN_PID"; status=$?; set -e
  check "\"Quit Vorn\" ends the program with status 0" test "$status" = 0
fi
# WebKit's own child processes share the program's standard error; what they log (for instance a
# missing accessibility bus on this bare X server) is theirs, not the host's.
host_lines() { grep -v -E '^$|^\*\* \(WebKit(Web|Network)Process:[0-9]+\)' "$1"; }
check "nothing on standard error without VORN_DEBUG" test -z "$(host_lines "$E2E_TMP/vorn.err")"

echo "--- VORN_DEBUG"
VORN_DEBUG= "$VORN" >/dev/null 2>"$E2E_TMP/debug.err" &
debug_pid=$!
E2E_PIDS+=($debug_pid)
check "one line per listing" wait_for 10 grep -qx "vorn: read_dir($VORN_MARKER_DIR) -> [0-9]* entries" "$E2E_TMP/debug.err"
kill "$debug_pid" 2>/dev/null || true

e2e_finish
