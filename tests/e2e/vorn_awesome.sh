#!/usr/bin/env bash
# The strip under awesome, as Debian configures it: the strip never becomes the active window (it
# offers no WM_TAKE_FOCUS), so typing goes on reaching the terminal while the pointer crosses the
# pet and clicks its buttons; it covers the monitor less the wibar, which neither a client list
# nor a _NET_WORKAREA tells of, with no border; a hover card goes when the pointer leaves its pet.
source "$(dirname "$0")/lib.sh"
need_vorn awesome

start_xvfb
start_awesome
read -r _ _ _ bar _ <<<"$(struts_shown | head -1)"
check "awesome's wibar reserves the top edge" test "${bar:-0}" -gt 0
start_typing_witness
typist="$E2E_TYPING_WINDOW"
check "the terminal is the active window" eventually 5 '[ "$(active_window)" = "$typist" ]'
remember_desktop

start_vorn_with_pet awesome-pet

echo "--- work area and border"
check "the strip covers the monitor less the wibar" eventually 5 'strip_at "0 $bar 1920 $((1080 - bar))"'
check "no border round the strip" sh -c "xwininfo -id $(frame_of "$strip") | grep -q 'Border width: 0'"
screenshot awesome-strip

echo "--- focus"
sleep 1
check "mapping the strip leaves the terminal active" test "$(active_window)" = "$typist"
check_card_goes awesome 1080
check "the pointer on the pet leaves the terminal active" test "$(active_window)" = "$typist"
printf 'Bash\nls' >"$VORN_MARKER_DIR/one.ask"
click_allow awesome-ask
check "clicking Allow leaves the terminal active" test "$(active_window)" = "$typist"
xdotool type --delay 20 vorn
check "typing reaches the terminal" eventually 3 '[ "$(typed)" = vorn ]'
xdotool mousemove 10 500

e2e_finish
