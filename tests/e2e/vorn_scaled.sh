#!/usr/bin/env bash
# The vorn program on a monitor that GTK scales by 2 (Xvfb, openbox, tint2): the strip covers the
# work area in physical pixels, the page draws at twice its size, and clicks reach Allow where it
# is drawn while they pass through beside the pets.
source "$(dirname "$0")/lib.sh"
need_vorn

start_xvfb
start_desktop
# Under the strip, reaching below the Allow button.
start_click_witness 1000x800+100+100
remember_desktop

export VORN_MARKER_DIR="$E2E_TMP/marker"
mkdir -p "$VORN_MARKER_DIR"
# One asking agent whose pet stands still (an age in the future keeps it calm).
write_agent "$VORN_MARKER_DIR" w-ask chat "" asking "https://github.com/vorn-desk/vorn" "" wait $'Bash\nls'
touch -d "@$(( $(date +%s) + 86400 ))" "$VORN_MARKER_DIR/w-ask"
GDK_SCALE=2 "$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
E2E_PIDS+=($!)

check "the strip covers the work area in physical pixels" wait_for 10 strip_at "0 0 1920 1050"
strip="$(strip_window)" || true

# The only pet stands in the middle of the strip's 960 CSS pixels; unscaled its drawing measures
# about 117 by 67 pixels.
pet_box() {  # "W H X Y" of what is drawn over the desktop below the buttons
  convert "$E2E_TMP/desktop.png" "$shot" -crop 1920x250+0+800 +repage -compose difference -composite \
    -colorspace gray -threshold 4% -trim -format '%w %h %X %Y' info: 2>/dev/null
}
pet_doubled() { local w h x; read -r w h x _ <<<"$(pet_box)"; [ "${w:-0}" -ge 200 ] && [ "${h:-0}" -ge 120 ] && [ "${x#+}" -ge 800 ] && [ "${x#+}" -le 900 ]; }
allow_drawn() { [ -n "$(colour_box "$shot" '#38B359')" ]; }
screenshot_until 15 vorn-scaled 'allow_drawn && pet_doubled' || true
check "the pet is drawn at twice its size in the middle ($(pet_box))" pet_doubled
read -r ax ay aw ah <<<"$(colour_box "$shot" '#38B359')"
check "Allow is drawn at twice its size" test "${aw:-0}" -ge 100 -a "${ah:-0}" -ge 40
check "the desktop shows above the pet" test "$(count_changed "$shot" 0 0 1920 600)" -lt 50

if [ -n "${ax:-}" ]; then
  check_allow_click "$strip" "$ax" "$ay" "$VORN_MARKER_DIR/w-ask.ans"
else
  fail "Allow found on screen"
fi

e2e_finish
