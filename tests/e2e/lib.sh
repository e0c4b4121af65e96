# Shared pieces of the desktop tests: an X server (Xvfb, or Xorg with the dummy driver for two
# monitors), openbox with a tint2 panel (work area and XEmbed tray), waiting, clicking, screenshots.
# Source it from a test running under dbus-run-session.
set -euo pipefail

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
E2E_BUILD="${E2E_BUILD:-$E2E_ROOT/build}"
E2E_SHOTS="$E2E_BUILD/screenshots"
mkdir -p "$E2E_SHOTS"
E2E_TMP="$(mktemp -d /tmp/vorn-e2e.XXXXXX)"
E2E_PIDS=()
export WEBKIT_DISABLE_COMPOSITING_MODE=1
export NO_AT_BRIDGE=1

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

E2E_FAILURES=0
pass() { echo "  ok   $*"; }
fail() { echo "  FAIL $*"; E2E_FAILURES=$((E2E_FAILURES + 1)); }
check() {  # check NAME COMMAND...: runs the command, reports ok or FAIL
  local name="$1"; shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
e2e_finish() {
  if [ "$E2E_FAILURES" -gt 0 ]; then echo "$E2E_FAILURES check(s) failed"; exit 1; fi
}

# wait_for SECONDS COMMAND...: polls every 0.1 s until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

free_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
  done
  return 1
}

# start_xvfb: one 1920x1080 monitor.
start_xvfb() {
  local n; n="$(free_display)"
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$E2E_TMP/x.log" 2>&1 &
  E2E_PIDS+=($!)
  export DISPLAY=":$n"
  wait_for 10 xdpyinfo
}

# start_xorg_dummy: an Xorg server with the dummy driver, one 1920x1080 output on, others ready
# for xrandr ("--output DUMMY1 --mode 1920x1080 --right-of DUMMY0" adds a monitor).
start_xorg_dummy() {
  local n; n="$(free_display)"
  cat >"$E2E_TMP/xorg.conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1080
  EndSubSection
EndSection
CONF
  Xorg ":$n" -config "$E2E_TMP/xorg.conf" -noreset -nolisten tcp -logfile "$E2E_TMP/xorg.log" \
    >"$E2E_TMP/x.log" 2>&1 &
  E2E_PIDS+=($!)
  export DISPLAY=":$n"
  wait_for 15 xdpyinfo
}

# start_desktop: openbox and a tint2 panel at the bottom (30 px) with a system tray.
start_desktop() {
  mkdir -p "$E2E_TMP/config/tint2"
  cat >"$E2E_TMP/config/tint2/tint2rc" <<'CONF'
panel_items = TS
panel_size = 100% 30
panel_position = bottom center horizontal
panel_monitor = all
strut_policy = follow_size
panel_background_id = 0
systray_padding = 4 2 4
systray_icon_size = 22
time1_format = %H:%M
CONF
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK
  tint2 -c "$E2E_TMP/config/tint2/tint2rc" >"$E2E_TMP/tint2.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 sh -c 'xprop -root _NET_WORKAREA | grep -q ", 1050"'
}

screenshot() { import -window root "$E2E_SHOTS/e2e-$1.png"; }

# Pixel colour at x,y of the screen as "r,g,b" (0-255).
pixel_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR==2 {print $2}' | tr -d '()' | cut -d, -f1-3
}

# The X window of a client by its WM_NAME, first match.
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }

# Geometry of a window as "X Y W H" (absolute position).
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
