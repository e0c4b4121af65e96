#!/usr/bin/env bash
# The README's lines that show a pet without any agent, run as written against the program (Xvfb,
# openbox, tint2): the marker file brings a pet, the ask file Allow and Deny, the answer file holds
# the click's verdict, and removing the files takes the pet away.
source "$(dirname "$0")/lib.sh"
need_vorn

# The README's third block of code: the lines right under the two commands.
mapfile -t lines < <(awk '/^```/ { fence++; next } fence == 3' "$E2E_ROOT/README.md")
check "the README's block is the five lines this test knows" \
  test "${#lines[@]}" = 5 -a "${lines[0]%% *}" = cd -a "${lines[3]%% *}" = cat -a "${lines[4]%% *}" = rm
# readme_lines N...: runs those lines in one shell, as a user types them, and prints what they print.
readme_lines() {
  local script="" n
  for n in "$@"; do script+="${lines[$n]}"$'\n'; done
  bash -euc "$script"
}

start_xvfb
start_desktop
export VORN_MARKER_DIR="$E2E_TMP/marker"
"$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
E2E_PIDS+=($!)
check "the program makes the marker folder" wait_for 15 test -e "$VORN_MARKER_DIR/.alive"

# Pets stand on the work area's bottom edge (the panel below it holds the tray icon).
pet_drawn() { [ "$(count_not_black "$shot" 0 940 1920 110)" -gt 300 ]; }
readme_lines 0 1
check "the marker file brings a pet" screenshot_until 15 readme-pet pet_drawn
readme_lines 0 2
check "the ask file brings Allow and Deny" screenshot_until 15 readme-ask \
  '[ -n "$(colour_box "$shot" "#38B359")" ] && [ -n "$(colour_box "$shot" "#CC4242")" ]'
# The pet walks and its buttons with it: find Allow afresh before each try.
strip="$(strip_window)" || true
for try in 1 2 3 4 5; do
  screenshot readme-ask
  read -r ax ay _ _ <<<"$(colour_box "$shot" '#38B359')"
  [ -n "${ax:-}" ] || continue
  xdotool mousemove "$ax" "$ay" click 1
  wait_for 2 test -s "$VORN_MARKER_DIR/demo.ans" && break
done
check "after a click on Allow the README's cat prints \"allow\"" test "$(readme_lines 0 3 2>&1)" = allow
readme_lines 0 4
check "removing the files takes the pet away" screenshot_until 15 readme-gone \
  '[ "$(count_not_black "$shot" 0 0 1920 1050)" -lt 50 ]'
check "and removes exactly the agent's files" test "$(ls -A "$VORN_MARKER_DIR")" = .alive

e2e_finish
