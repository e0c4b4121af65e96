#!/usr/bin/env bash
# Clicks as a user makes them (Xvfb, openbox, tint2): a click goes to what the user aimed at. A
# button that the row slides under a resting pointer (the oldest agent ends and the row closes up)
# takes no click at once, whatever the walk's phase; one that has stood there for a moment does,
# and so does one the pointer moves onto. A double click starts one terminal and opens one link.
# Marker names that read as one id leave no pet once their files are gone.
source "$(dirname "$0")/lib.sh"
need_vorn
REPO="https://github.com/vorn-desk/vorn"

start_xvfb
start_desktop
make_stubs xdg-open x-terminal-emulator
remember_desktop
export VORN_MARKER_DIR="$E2E_TMP/marker"
mkdir -p "$VORN_MARKER_DIR"
"$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
E2E_PIDS+=($!)
strip="$(strip_window)" || fail "the strip window shown"
M="$VORN_MARKER_DIR"

# The strip covers the work area, 1920 x 1050: pets stand on its bottom edge, 92 px tall, and
# their buttons' row is centred 58 px above their top. Eight roots share 1920 px in slots of 240,
# seven in slots of 274.3; Allow stands 35 px left of its pet's centre and Deny 35 px right, each
# 62 x 26.
ROW_Y=900
ALLOW=56,179,89
DENY=204,66,66
colour_at() { [ "$(pixel_at "$1" "$2")" = "$3" ]; }
# The youngest of eight stands still in the last slot: x 1790 lies on its Allow (1734..1796) and,
# once seven are left, on its Deny (1787..1849), so this point shows when the row has closed up.
row_of_eight() { colour_at 1790 "$ROW_Y" "$ALLOW"; }
# click_once_seven: a click as soon as that point shows the row of seven, looked at every 5 ms
# (a screenshot takes longer than the settling time may under load); prints how many ms after
# the point changed the click went, or fails after 5 s.
click_once_seven() {
  /usr/bin/python3 - "$ROW_Y" <<'PY'
import subprocess, sys, time
from Xlib import X, display
root = display.Display().screen().root
deadline = time.monotonic() + 5
while time.monotonic() < deadline:
    b, g, r = root.get_image(1790, int(sys.argv[1]), 1, 1, X.ZPixmap, 0xffffffff).data[:3]
    if (r, g, b) == (204, 66, 66):
        seen = time.monotonic()
        subprocess.run(["xdotool", "click", "1"], check=True)
        print(round((time.monotonic() - seen) * 1000))
        sys.exit(0)
    time.sleep(0.005)
sys.exit(1)
PY
}

# move_onto X Y: the pointer brought down onto (X, Y) as a hand moves it, in steps of 12 ms.
move_onto() {
  local i
  for i in $(seq 10 -1 0); do xdotool mousemove "$1" "$(($2 - i * 12))"; sleep 0.012; done
}
answers() { (cd "$M" && ls -- *.ans 2>/dev/null | tr '\n' ' ') || true; }
no_answers() {
  local written; written="$(answers)"
  [ -z "$written" ] || { e2e_note "written: $written"; return 1; }
}
# Changed pixels where pets and their buttons stand, in the screenshot $shot.
row_pixels() { count_changed "$shot" 0 880 1920 170; }
# Every agent gone, and the strip drawn empty again.
clear_marker() {
  find "$M" -mindepth 1 ! -name .alive -delete
  screenshot_until 10 clicks-empty '[ "$(row_pixels)" -lt 50 ]' || fail "the strip is empty once the agents are gone"
}
remove_agent() { rm -f "$M/$1" "$M/$1".*; }

# write_askers ROUND KIND: eight agents asking, oldest first; all wait (standing still) when KIND
# is "still", else all but the youngest work and walk.
write_askers() {
  local i flag
  for i in 1 2 3 4 5 6 7 8; do
    flag=wait; [ "$2" = still ] || [ "$i" = 8 ] || flag=""
    write_agent "$M" "r$1a$i" chat "" "r$1a$i" "$REPO" "" "$flag" $'Bash\nls'
    touch -d "@$(( $(date +%s) - 100 + i ))" "$M/r$1a$i"
  done
}

# The centre "X Y" of the one Allow button whose centre lies in the second slot's reach (x 200 to
# 450): there the second agent's Allow walks, and no other Allow comes.
second_allow() {
  convert "$1" -crop 1920x60+0+$((ROW_Y - 30)) +repage -fill black +opaque "#38B359" -fill white -opaque "#38B359" \
    -define connected-components:verbose=true -define connected-components:area-threshold=300 \
    -connected-components 8 null: 2>/dev/null |
    awk -v y=$((ROW_Y - 30)) '$NF ~ /255/ { split($2, g, /[x+]/); cx = g[3] + g[1] / 2
      if (g[1] >= 58 && g[1] <= 66 && cx > 200 && cx < 450) printf "%d %d\n", cx, y + g[4] + g[2] / 2 }' | head -1
}

# One round: the pointer moved onto the second agent's Allow rests there; the oldest agent's files
# go; as soon as the row has closed up under the pointer, a click, the pointer unmoved.
close_up_round() {
  local round="$1" kind="$2" x y start lag
  echo "--- round $round: the row closes up under a resting pointer ($kind pets)"
  xdotool mousemove 960 300
  write_askers "$round" "$kind"
  # A scan that met only some of the files lays out fewer slots: the row is taken once it has
  # stayed whole over a further scan.
  screenshot_until 15 "clicks-row-$round" 'row_of_eight' || true
  sleep 1.2
  if ! screenshot_until 5 "clicks-row-$round" 'row_of_eight && [ -n "$(second_allow "$shot")" ]'; then
    fail "round $round: the eight asking agents are drawn"; return 0
  fi
  read -r x y <<<"$(second_allow "$shot")"
  [ "$kind" != still ] || check "round $round: the second agent's Allow in its slot ($x $y)" test "$x" = 325 -a "$y" = "$ROW_Y"
  # On the right of the still second Allow, where the third agent's Allow comes to lie.
  [ "$kind" != still ] || x=350
  move_onto "$x" "$y"
  check "round $round: the strip takes the mouse over the second agent's Allow" eventually 5 'takes_mouse "$strip"'
  sleep 0.6
  start=$(date +%s%N)
  remove_agent "r${round}a1"
  if ! lag="$(click_once_seven)"; then fail "round $round: the row closes up once the oldest agent's files are gone"; return 0; fi
  e2e_note "round $round: clicked $(( ($(date +%s%N) - start) / 1000000 )) ms after the files went, $lag ms after the row closed up"
  screenshot "clicks-closed-$round"
  sleep 1.5
  check "round $round: the click right after the row closed up answers no agent" no_answers
  if [ "$kind" = still ]; then
    xdotool click 1
    check "round $round: once the button has stood under the pointer, a click answers it" \
      eventually 5 '[ "$(cat "$M/r${round}a3.ans" 2>/dev/null)" = allow ]'
    check "round $round: and no other agent" test "$(answers)" = "r${round}a3.ans "
  fi
  # The youngest agent's Allow, in the last of seven slots: moved onto and clicked at once.
  move_onto 1748 "$ROW_Y"
  eventually 5 'takes_mouse "$strip"' || true
  xdotool click 1
  check "round $round: moving onto a button and clicking at once answers it" \
    eventually 3 '[ "$(cat "$M/r${round}a8.ans" 2>/dev/null)" = allow ]'
  xdotool mousemove 960 300
  clear_marker
}

close_up_round 1 still
close_up_round 2 walking
close_up_round 3 still
close_up_round 4 walking
close_up_round 5 walking

echo "--- double clicks"
# Two roots share the strip: a still pet centred at 480 and a stuck one walking about 1440.
write_agent "$M" linking chat "" linking "$REPO" "" wait
write_agent "$M" stuck chat "" stuck "$REPO" Bash "" "" "same failure again"
check "Start fresh is drawn" screenshot_until 15 clicks-double '[ -n "$(colour_box "$shot" "#4C70DB")" ]'
read -r fx fy _ _ <<<"$(colour_box "$shot" '#4C70DB')"
if [ -n "${fx:-}" ]; then
  move_onto "$fx" "$fy"
  eventually 5 'takes_mouse "$strip"' || true
  xdotool click --repeat 2 --delay 120 1
  check "a double click on Start fresh starts a terminal" wait_for 5 sh -c "ls '$E2E_TMP'/started/x-terminal-emulator.* >/dev/null 2>&1"
  sleep 1.5
  check "and only one" test "$(ls "$E2E_TMP"/started/x-terminal-emulator.* | wc -l)" = 1
fi
move_onto 480 1004
eventually 5 'takes_mouse "$strip"' || true
xdotool click --repeat 2 --delay 120 1
check "a double click on a pet opens its repository" wait_for 5 sh -c "ls '$E2E_TMP'/started/xdg-open.* >/dev/null 2>&1"
sleep 1.5
check "once" test "$(ls "$E2E_TMP"/started/xdg-open.* | wc -l)" = 1
xdotool mousemove 960 300
clear_marker

echo "--- marker names that read as one id"
# Not valid UTF-8, the first two are listed with their bad bytes replaced, as the third reads.
for name in $'dup\xff' $'dup\xfe' $'dup\xef\xbf\xbd' plain; do
  printf 'chat\n\n\n%s\nTerminal\n%s\n%s\n\n' "$name" "$E2E_TMP" "$REPO" >"$M/$name"
  printf wait >"$M/$name.flag"
done
check "their pets are drawn" screenshot_until 15 clicks-dup '[ "$(row_pixels)" -gt 2000 ]'
# Two pets, in the slots of two (centred at 480 and 1440), none where a third or fourth would push them.
two_pets() {
  [ "$(count_changed "$shot" 430 950 100 100)" -gt 200 ] && [ "$(count_changed "$shot" 1390 950 100 100)" -gt 200 ] &&
    [ "$(count_changed "$shot" 190 950 100 100)" -lt 50 ]
}
check "the three names make one pet, the other agent one" two_pets
# Other agents come and go meanwhile, each seen by a scan; older ones move the rest along the row.
for visitor in v1 v2; do
  write_agent "$M" "$visitor" chat "" "$visitor" "$REPO" "" wait
  touch -d "@$(( $(date +%s) - 3600 ))" "$M/$visitor"
  sleep 1.2
  remove_agent "$visitor"
  sleep 1.2
done
find "$M" -mindepth 1 ! -name .alive -delete
sleep 2
check "no pet is left once every file is gone" screenshot_until 5 clicks-dup-gone '[ "$(row_pixels)" -lt 50 ]'
write_agent "$M" late chat "" late "$REPO" "" wait
check "a later agent is drawn" screenshot_until 10 clicks-dup-late '[ "$(row_pixels)" -gt 500 ]'
remove_agent late
check "and leaves nothing when it goes" screenshot_until 10 clicks-dup-end '[ "$(row_pixels)" -lt 50 ]'

e2e_finish
