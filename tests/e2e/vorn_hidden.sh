#!/usr/bin/env bash
# A strip the window manager hid comes back (openbox and tint2): with its states after a client
# unmapped and mapped it again (openbox drops them), after "show desktop" and a window activated
# (which ends that mode but leaves windows without a taskbar entry hidden), and after being
# minimized; while the user shows the desktop it stays hidden with every other window, and the
# mode stays on. A hover card goes when the pointer leaves its pet.
source "$(dirname "$0")/lib.sh"
need_vorn

start_xvfb
start_desktop
start_typing_witness
typist="$E2E_TYPING_WINDOW"
xdotool mousemove 10 500
remember_desktop
start_vorn_with_pet hidden-pet
pet_drawn() { [ "$(count_changed "$shot" 900 960 120 90)" -gt 200 ]; }
states() { xprop -id "$strip" _NET_WM_STATE _NET_WM_DESKTOP; }
all_states() {
  local s; s="$(states)"
  for want in _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER 4294967295; do
    grep -q "$want" <<<"$s" || return 1
  done
}
check "the strip is shown with every state" eventually 10 'strip_shown && all_states'
check "the pet is drawn" screenshot_until 20 hidden-start pet_drawn

echo "--- unmapped and mapped again by another program"
xdotool windowunmap "$strip"; sleep 0.3; xdotool windowmap "$strip"
check "the strip gets its states back" eventually 4 'strip_shown && all_states'
check "with its pet" screenshot_until 5 hidden-remapped pet_drawn

echo "--- show desktop"
wmctrl -k on
check "show desktop hides the strip with the terminal" eventually 3 '! strip_shown'
sleep 2.5
check "the strip stays hidden while the desktop is shown" eval '! strip_shown'
check "and so does the terminal: the mode stays on" eval 'xwininfo -id "$typist" | grep -q IsUnMapped && [ "$(desktop_flag)" = 1 ]'
wmctrl -i -a "$typist"
check "activating a window ends the mode" eventually 3 '[ "$(desktop_flag)" = 0 ]'
check "and the strip comes back" eventually 4 'strip_shown && all_states'
check "with its pet" screenshot_until 5 hidden-after-desktop pet_drawn
check "the strip is not made active" test "$(active_window)" = "$typist"

echo "--- minimized"
xdotool windowminimize "$strip"
eventually 2 '! strip_shown' || true
# Taken by the user after the strip had come back whole: asked for again at the sync's next pass.
check "a minimized strip comes back" eventually 4 'strip_shown && all_states'
check "the terminal stays active" test "$(active_window)" = "$typist"

echo "--- hover card"
check_card_goes openbox 1050
xdotool type --delay 20 vorn
check "typing reaches the terminal all along" eventually 3 '[ "$(typed)" = vorn ]'

e2e_finish
