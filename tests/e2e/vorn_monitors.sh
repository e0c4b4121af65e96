#!/usr/bin/env bash
# The vorn program on two monitors (Xorg with the dummy driver, openbox, a tint2 panel on each):
# one strip per monitor on its work area, the follower drawing the leader's agents, monitors
# switched off and on (a strip made again without agents takes no clicks), and a change of the
# primary monitor.
source "$(dirname "$0")/lib.sh"
need_vorn

# randr CHANGE...: applies a change, then a full query, which makes the dummy driver probe its
# outputs (GDK itself only reads the current state).
randr() { xrandr "$@"; xrandr >/dev/null; }

start_xorg_dummy
randr --output DUMMY0 --mode 1920x1080
randr --addmode DUMMY1 1920x1080
randr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
start_desktop
check "the panel reserves its band on the second monitor" eventually 5 '[ "$(xprop -root _NET_WORKAREA | cut -d" " -f3-6)" = "0, 0, 3840, 1050," ]'

export VORN_MARKER_DIR="$E2E_TMP/marker"
write_sample_agents "$VORN_MARKER_DIR"
"$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
E2E_PIDS+=($!)

strips() { big_windows vorn | cut -d' ' -f2- | tr '\n' ';'; }
check "a strip on each monitor's work area" eventually 10 '[ "$(strips)" = "0 0 1920 1050;1920 0 1920 1050;" ]'
both_drawn() { [ "$(count_not_black "$shot" 546 960 60 88)" -gt 200 ] && [ "$(count_not_black "$shot" 2466 960 60 88)" -gt 200 ]; }
screenshot_until 15 vorn-two-monitors both_drawn || true
# The waiting pets stand still at 576 and 1344 of each strip.
check "the leader draws the agents" test "$(count_not_black "$shot" 546 960 60 88)" -gt 200 -a "$(count_not_black "$shot" 1314 960 60 88)" -gt 200
check "the follower draws the same agents" test "$(count_not_black "$shot" 2466 960 60 88)" -gt 200 -a "$(count_not_black "$shot" 3234 960 60 88)" -gt 200
check "the follower shows the Allow button too" test -n "$(convert "$shot" -crop 1920x1080+1920+0 +repage png:- | colour_box png:- '#38B359')"

first="$(big_windows vorn | awk '$2 == 0 {print $1}')"
second="$(big_windows vorn | awk '$2 == 1920 {print $1}')"
echo "--- primary monitor changed"
randr --output DUMMY1 --primary
check "each window moves to the monitor now at its index" \
  eventually 5 '[ "$(big_windows vorn | awk -v w="$first" '"'"'$1 == w {print $2}'"'"')" = 1920 ] && [ "$(big_windows vorn | awk -v w="$second" '"'"'$1 == w {print $2}'"'"')" = 0 ]'
randr --output DUMMY0 --primary

echo "--- second monitor off and on"
randr --output DUMMY1 --off
check "its strip closes, the first stays" eventually 5 '[ "$(strips)" = "0 0 1920 1050;" ]'
check "the first strip is the leader's window" test "$(big_windows vorn | cut -d' ' -f1)" = "$first"
randr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
check "its strip opens again" eventually 5 '[ "$(strips)" = "0 0 1920 1050;1920 0 1920 1050;" ]'
check "the new follower draws the agents" \
  screenshot_until 15 vorn-second-monitor-back '[ "$(count_not_black "$shot" 2466 960 60 88)" -gt 200 ]'

echo "--- a strip made again while no agent runs"
read -r ax ay _ <<<"$(convert "$shot" -crop 1920x1080+1920+0 +repage png:- | colour_box png:- '#38B359')"
randr --output DUMMY1 --off
check "the second strip closes" eventually 5 '[ "$(strips)" = "0 0 1920 1050;" ]'
find "$VORN_MARKER_DIR" -mindepth 1 ! -name .alive -delete
check "the pets leave the first strip" \
  screenshot_until 15 vorn-no-agents '[ "$(count_not_black "$shot" 0 900 1920 150)" -lt 50 ]'
randr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
check "the second strip opens again" eventually 10 '[ "$(strips)" = "0 0 1920 1050;1920 0 1920 1050;" ]'
again="$(big_windows vorn | awk '$2 == 1920 {print $1}')"
if [ -n "${ax:-}" ] && [ -n "$again" ]; then
  sleep 2  # its page is up and has drawn nothing
  xdotool mousemove $((1920 + ax)) "$ay"
  never_takes_mouse() { ! eventually 3 "takes_mouse $1"; }
  check "where the old window's Allow was, the mouse passes through" never_takes_mouse "$again"
else
  fail "the follower's Allow button and the new strip found"
fi

e2e_finish
