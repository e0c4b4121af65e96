#!/usr/bin/env bash
# What the strip leaves of the desktop, with and without a compositing manager: the desktop behind
# the strip keeps its colour, the pets are drawn, Allow answers and clicks beside the pets reach the
# window below; compositors (picom, xcompmgr) started after vorn, restarted under it, and started
# before it; every workspace shows the pets.
source "$(dirname "$0")/lib.sh"
need_vorn
DESKTOP='#3A6EA5'

start_xvfb
start_desktop
start_wallpaper "$DESKTOP"
start_click_witness 1000x600+100+100
export VORN_MARKER_DIR="$E2E_TMP/marker"
write_sample_agents "$VORN_MARKER_DIR"

start_vorn() {
  "$VORN" >>"$E2E_TMP/vorn.out" 2>>"$E2E_TMP/vorn.err" &
  VORN_PID=$!
  E2E_PIDS+=($VORN_PID)
  strip="$(strip_window)" || fail "the strip window shown"
}

# The five roots stand at slots centred at 192, 576, 960, 1344 and 1728; the waiting pets at 576
# and 1344 stand still. A pet is there when its slot differs from the desktop colour.
pet_at() { [ "$(count_not_colour "$shot" "$DESKTOP" $(($1 - 30)) 960 60 88)" -gt 200 ]; }
desktop_shows() {  # beside the witness window, above the pets, and between the pets' slots
  [ "$(count_not_colour "$shot" "$DESKTOP" 1200 50 700 500)" -eq 0 ] &&
    [ "$(count_not_colour "$shot" "$DESKTOP" 0 740 1920 120)" -eq 0 ]
}
pets_shown() { pet_at 576 && pet_at 1344; }
# The alerting pet's rings around the middle slot in the page's colours at full strength: hues from
# the page's gold (51) down to its red (0), saturated and bright, not darkened towards black.
# ImageMagick 7 (Debian 13) prints a line "list" before the count: the count is the last line.
ring_pixels() {
  convert "$shot" -crop 480x230+720+820 +repage -colorspace HSV \
    -fx '(r <= 60/360 || r >= 350/360) && g > 0.6 && b > 0.9' -format '%[fx:round(mean*w*h)]' info: | tail -n 1
}
rings_in_colour() { [ "$(ring_pixels)" -gt 150 ]; }
right_picture() { desktop_shows && pets_shown && [ -n "$(colour_box "$shot" '#38B359')" ]; }

# check_picture NAME: within a few seconds the desktop shows through and the pets are drawn.
check_picture() {
  if screenshot_until "${2:-8}" "compositors-$1" right_picture; then
    pass "$1: desktop behind the strip, pets and Allow drawn"
  else
    fail "$1: desktop behind the strip, pets and Allow drawn"
    desktop_shows || echo "       the desktop is covered"
    pets_shown || echo "       pets missing"
  fi
}

echo "--- no compositing manager"
start_vorn
check_picture none 20
read -r ax ay _ _ <<<"$(colour_box "$shot" '#38B359')"
if [ -n "${ax:-}" ]; then
  check_allow_click "$strip" "$ax" "$ay" "$VORN_MARKER_DIR/chat-c.ans"
else
  fail "Allow found on screen"
fi
if screenshot_until 8 compositors-rings rings_in_colour; then
  pass "the alert's rings are drawn in the page's colours"
else
  fail "the alert's rings are drawn in the page's colours ($(ring_pixels) pixels)"
fi
xdotool mousemove 10 10
printf 'Bash\nrm -rf build' >"$VORN_MARKER_DIR/chat-c.ask"; rm -f "$VORN_MARKER_DIR/chat-c.ans"

echo "--- the strip shrinks and grows with the work area"
restart_panel 60
check "the strip follows a taller panel" wait_for 8 strip_at "0 0 1920 1020"
restart_panel 30
check "and grows again" wait_for 8 strip_at "0 0 1920 1050"
check_picture grown

echo "--- compositors started and stopped under vorn"
for round in 1 2 3; do
  for compositor in xcompmgr picom; do
    check "$compositor starts ($round)" start_compositor "$compositor"
    check_picture "$compositor-$round"
    check "$compositor stops ($round)" stop_compositor
    check_picture "after-$compositor-$round"
  done
done

echo "--- all workspaces"
check "the strip is on every workspace" sh -c "xprop -id $strip _NET_WM_DESKTOP | grep -q 4294967295"
check "and out of taskbars and pagers" sh -c "xprop -id $strip _NET_WM_STATE | grep -q SKIP_TASKBAR.*SKIP_PAGER"
for desktop in 1 2 0; do
  wmctrl -s "$desktop"
  check "switched to workspace $desktop" eventually 5 '[ "$(xprop -root _NET_CURRENT_DESKTOP | cut -d" " -f3)" = '"$desktop"' ]'
  screenshot_until 8 "compositors-workspace-$desktop" pets_shown || true
  check "pets shown on workspace $desktop" pets_shown
done

echo "--- compositor started before vorn"
kill "$VORN_PID" 2>/dev/null || true; wait "$VORN_PID" 2>/dev/null || true
check "picom starts" start_compositor picom
start_vorn
check_picture picom-first 20
read -r ax ay _ _ <<<"$(colour_box "$shot" '#38B359')"
if [ -n "${ax:-}" ]; then
  check_allow_click "$strip" "$ax" "$ay" "$VORN_MARKER_DIR/chat-c.ans"
else
  fail "Allow found on screen under picom"
fi
check "picom stops" stop_compositor
check_picture picom-first-stopped

e2e_finish
