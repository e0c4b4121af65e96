#!/usr/bin/env bash
# The strip under icewm with its taskbar: "show desktop" hides it with every window, and a window
# activated afterwards brings it back although icewm leaves the desktop flagged as shown; it is
# never the active window, and a hover card goes when the pointer leaves its pet.
source "$(dirname "$0")/lib.sh"
need_vorn icewm

start_xvfb
start_icewm
read -r _ _ _ bottom _ <<<"$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')"
start_typing_witness
typist="$E2E_TYPING_WINDOW"
xdotool mousemove 10 500
remember_desktop
start_vorn_with_pet icewm-pet
check "the strip covers the work area above the taskbar" eventually 5 "strip_at '0 0 1920 $bottom'"

echo "--- show desktop"
wmctrl -k on
check "show desktop hides the strip" eventually 3 '! strip_shown'
sleep 2.5
check "and it stays hidden while the desktop is shown" eval '! strip_shown'
wmctrl -i -a "$typist"
check "a window activated brings the strip back" eventually 4 strip_shown
check "though icewm still flags the desktop as shown" eval '[ "$(desktop_flag)" = 1 ]'
check "the strip is not made active" test "$(active_window)" = "$typist"
screenshot icewm-back

echo "--- hover card"
check_card_goes icewm "$bottom"
xdotool type --delay 20 vorn
check "typing reaches the terminal" eventually 3 '[ "$(typed)" = vorn ]'

e2e_finish
