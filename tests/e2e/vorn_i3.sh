#!/usr/bin/env bash
# The strip under i3 with i3bar: the work area is the monitor less the bar's strut, which sits on
# the bar's own window in an i3 frame (i3 lists no such client and publishes no _NET_WORKAREA),
# and follows the bar as it goes and comes back; a strip started after a floating window is
# raised over it (i3 keeps no window above others on request); the strip never becomes the
# active window, and a hover card goes when the pointer leaves its pet.
source "$(dirname "$0")/lib.sh"
need_vorn i3

start_xvfb
start_i3
read -r _ _ _ _ bar <<<"$(struts_shown | head -1)"
check "i3bar reserves the bottom edge" test "${bar:-0}" -gt 0
# A floating terminal over the place of the pet's buttons, focused.
start_typing_witness float 100x25+600+700
typist="$E2E_TYPING_WINDOW"
check "the floating terminal is the active window" eventually 5 '[ "$(active_window)" = "$typist" ]'
remember_desktop

start_vorn_with_pet i3-pet $'Bash\nls'

echo "--- work area"
check "the strip covers the monitor less i3bar" eventually 5 "strip_at '0 0 1920 $((1080 - bar))'"
HOME="$E2E_TMP" i3-msg -q bar mode invisible
check "and the whole monitor once the bar is gone" eventually 5 "strip_at '0 0 1920 1080'"
HOME="$E2E_TMP" i3-msg -q bar mode dock
check "and follows the bar back" eventually 5 "strip_at '0 0 1920 $((1080 - bar))'"

echo "--- stacking over a floating window"
allow_over_float() { local x; read -r x _ <<<"$(colour_box "$shot" '#38B359')"; [ -n "$x" ]; }
check "Allow is drawn over the floating terminal" screenshot_until 8 i3-float allow_over_float
click_allow i3-float-allow
check "the floating terminal stays the active window" test "$(active_window)" = "$typist"
xdotool type --delay 20 vorn
check "typing reaches it" eventually 3 '[ "$(typed)" = vorn ]'

echo "--- hover card"
rm -f "$VORN_MARKER_DIR/one.ask" "$VORN_MARKER_DIR/one.ans"
xdotool mousemove 10 300
eventually 8 '[ "$(card_pixels $((1080 - bar)))" -lt 50 ]' || true
check_card_goes i3 $((1080 - bar))
check "hovering leaves the floating terminal active" test "$(active_window)" = "$typist"

e2e_finish
