# Shared pieces of the desktop tests: checks and their reports, tests in parts, an X server (Xvfb,
# or Xorg with the dummy driver for two monitors), openbox with a tint2 panel (work area and XEmbed
# tray), Wayland compositors, waiting, clicking, screenshots.
# Source it from a test running under dbus-run-session.
set -euo pipefail

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
E2E_BUILD="${E2E_BUILD:-$E2E_ROOT/build}"
E2E_SHOTS="$E2E_BUILD/screenshots"
mkdir -p "$E2E_SHOTS"
E2E_TMP="$(mktemp -d /tmp/vorn-e2e.XXXXXX)"
E2E_PIDS=()
# ImageMagick's own tools, whatever else PATH holds under those names.
convert() { /usr/bin/convert "$@"; }
import() { /usr/bin/import "$@"; }
export NO_AT_BRIDGE=1

# Reporting. Every test ends with its summary or with a FAIL line that says where it stopped:
# set -e, an error or a signal that ends it early is a failure of its own, never a silent end.
# Notes (what a timed-out wait waited for) go to the test's own standard output, also from inside
# a command substitution.
set -E  # functions and subshells share the ERR trap that records where a test stopped
exec {E2E_REPORT}>&1
E2E_MAIN_PID=$BASHPID
E2E_PASSES=0
E2E_FAILURES=0
E2E_PART=""      # the part of the test this shell runs (e2e_part), empty in the test itself
E2E_STOPPED=""   # where and how the test stopped early, once it has
E2E_ENDED=""     # set by e2e_finish

pass() { echo "  ok   $*"; E2E_PASSES=$((E2E_PASSES + 1)); }
fail() { echo "  FAIL $*"; E2E_FAILURES=$((E2E_FAILURES + 1)); }
check() {  # check NAME COMMAND...: runs the command, reports ok or FAIL and, after a FAIL, its notes
  local name="$1"; shift
  local E2E_CHECKING=$BASHPID E2E_NOTES=() note
  if "$@"; then pass "$name"; else fail "$name"; for note in "${E2E_NOTES[@]}"; do echo "       $note"; done; fi
}
# e2e_note TEXT: a detail of the check running (shown under it if it fails), else a line of its own.
e2e_note() {
  if [ "${E2E_CHECKING:-}" = "$BASHPID" ]; then E2E_NOTES+=("$1"); else echo "  info $1" >&"$E2E_REPORT"; fi
}

# The test's last line: how many checks failed, or that all passed. The test ends here when any
# failed; in a part, the part ends (its checks count in the test's own summary).
e2e_finish() {
  E2E_ENDED=1
  [ -z "$E2E_PART" ] || exit 0
  e2e_summary || exit 1
}
e2e_summary() {  # false when a check failed
  E2E_ENDED=1
  if [ "$E2E_FAILURES" -gt 0 ]; then echo "$E2E_FAILURES of $((E2E_PASSES + E2E_FAILURES)) checks failed"; return 1; fi
  echo "all $E2E_PASSES checks passed"
}

# Where a command that ends the test under set -e stands: file and line, the functions it is in
# and their callers, and the line's text (a failed function call leaves no command of its own).
e2e_record_stop() {
  local status=$? line="$1" i=1 source text
  [[ $- == *e* ]] || return 0  # under set +e a failed command is the test's to look at
  # A wait that timed out stopped the test where it was called, not inside the wait.
  while [[ ${FUNCNAME[i]} =~ ^(wait_for|eventually|e2e_poll)$ ]]; do line="${BASH_LINENO[i]}"; i=$((i + 1)); done
  source="${BASH_SOURCE[i]}"
  [ -r "$source" ] || source="$E2E_ROOT/tests/e2e/${source##*/}"
  text="$(sed -n "${line}{s/^ *//;p}" "$source" 2>/dev/null)"
  E2E_STOPPED="at ${source##*/}:$line"
  for (( ; i < ${#FUNCNAME[@]} - 1; i++)); do
    E2E_STOPPED+=" in ${FUNCNAME[i]}, called from ${BASH_SOURCE[i + 1]##*/}:${BASH_LINENO[i]}"
  done
  E2E_STOPPED+=" (${text:0:160}: status $status)"
}
e2e_signalled() { E2E_STOPPED="by SIG$1"; exit $((128 + $(kill -l "$1"))); }

e2e_traps() {
  trap 'e2e_record_stop "$LINENO"' ERR
  trap e2e_cleanup EXIT
  local signal
  for signal in TERM INT HUP; do trap "e2e_signalled $signal" "$signal"; done
}

# The EXIT trap: a test or part that did not reach e2e_finish and ends with a failure says where
# it stopped; a test that ends without e2e_finish still has its summary. Then the processes it
# started end (a part's own, with the part), and the test's temporary folder goes.
e2e_cleanup() {
  local status=$? pid
  trap - ERR
  if [ -z "$E2E_ENDED" ]; then
    if [ "$status" -ne 0 ]; then
      fail "${E2E_PART:-the test} stopped ${E2E_STOPPED:-with status $status}: the checks after it${E2E_PART:+ in this part} were not run"
    fi
    if [ -z "$E2E_PART" ] && [ $((E2E_PASSES + E2E_FAILURES)) -gt 0 ]; then
      e2e_summary || [ "$status" -ne 0 ] || status=1
    fi
  fi
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$E2E_PART" ]; then
    echo "$E2E_PASSES $E2E_FAILURES" >"$E2E_TMP/part-counts.$BASHPID"
    exit 0
  fi
  [ "$BASHPID" != "$E2E_MAIN_PID" ] || rm -rf "$E2E_TMP"
  exit "$status"
}
e2e_traps

# e2e_part NAME FUNCTION [ARGUMENTS...]: one part of a test (one compositor's checks, say) in a
# shell of its own. The processes it starts end with it, and a part that stops early says so while
# the test goes on with its next part; its checks count in the test's summary.
e2e_part() {
  local name="$1" pid passes failures; shift
  (
    E2E_PART="the $name part"
    E2E_PIDS=()
    E2E_PASSES=0
    E2E_FAILURES=0
    e2e_traps
    "$@"
  ) &
  pid=$!
  E2E_PIDS+=($pid)
  wait "$pid" || true
  if read -r passes failures <"$E2E_TMP/part-counts.$pid" 2>/dev/null; then
    E2E_PASSES=$((E2E_PASSES + passes))
    E2E_FAILURES=$((E2E_FAILURES + failures))
  else
    fail "the $name part ended without reporting its checks"
  fi
}

# wait_for SECONDS COMMAND...: polls every 0.1 s until the command succeeds. A wait that times out
# says what it waited for and what the command last wrote.
wait_for() { local seconds="$1"; shift; e2e_poll "$seconds" "$*" "$@"; }

# eventually SECONDS 'EXPRESSION': wait_for with a shell expression evaluated afresh each time; one
# that times out shows the expression and its last evaluation with the words expanded.
eventually() { e2e_poll "$1" "$2" e2e_traced "$2"; }

# e2e_poll SECONDS WHAT COMMAND...: the wait behind both.
e2e_poll() {
  local seconds="$1" what="$2" seen="$E2E_TMP/seen.$BASHPID"; shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >"$seen" 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      e2e_note "timed out after $seconds s waiting for: $what$(last_seen "$seen")"
      return 1
    fi
    sleep 0.1
  done
}

# e2e_traced 'EXPRESSION': evaluates it with its commands traced, their words expanded, on
# standard error (the test's own tracing, bash -x, stays as it was).
e2e_traced() {
  local tracing=""; [[ $- != *x* ]] || tracing=1
  set -x
  eval "$1"
  { local status=$?; [ -n "$tracing" ] || set +x; } 2>/dev/null
  return "$status"
}

# last_seen FILE: "; last seen: " and the last lines the file holds, on one line, if any. Of a
# traced expression (e2e_traced) the first lines of its own last commands, one level under eval:
# what its command substitutions ran left their result in those.
last_seen() {
  local lines
  if grep -q '^+ eval ' "$1" 2>/dev/null; then
    lines="$(grep '^++ ' "$1" | cut -c4-123 | tail -n 2 | awk 'NR > 1 {printf " | "} {printf "%s", $0}')"
  else
    lines="$(tail -n 3 "$1" 2>/dev/null | awk 'NR > 1 {printf " | "} {printf "%s", $0}')"
  fi
  [ -z "$lines" ] || echo "; last seen: ${lines:0:300}"
}

# The X server picks a free display number itself (-displayfd), so tests that run side by side
# never race for one. wait_display FILE: waits for the number it writes and exports DISPLAY.
wait_display() {
  wait_for 15 test -s "$1" || return 1
  export DISPLAY=":$(head -n1 "$1")"
}

# start_xvfb: one 1920x1080 monitor.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$E2E_TMP/display" >"$E2E_TMP/x.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_display "$E2E_TMP/display"
  wait_for 10 xdpyinfo
}

# start_xorg_dummy: an Xorg server with the dummy driver, one 1920x1080 output on, others ready
# for xrandr ("--output DUMMY1 --mode 1920x1080 --right-of DUMMY0" adds a monitor).
start_xorg_dummy() {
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
  Xorg -displayfd 3 -config "$E2E_TMP/xorg.conf" -noreset -nolisten tcp -logfile "$E2E_TMP/xorg.log" \
    3>"$E2E_TMP/display" >"$E2E_TMP/x.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_display "$E2E_TMP/display"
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
  # A loaded machine (a test suite running beside) can take many seconds to start the desktop.
  wait_for 30 xprop -root _NET_SUPPORTING_WM_CHECK
  xsetroot -solid black  # a plain desktop: what the strip draws over it is easy to count
  tint2 -c "$E2E_TMP/config/tint2/tint2rc" >"$E2E_TMP/tint2.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=($E2E_PANEL_PID)
  wait_for 30 sh -c 'xprop -root _NET_WORKAREA | grep -q ", 1050"'
}

# restart_panel HEIGHT: the panel again with another height (the work area changes with it).
restart_panel() {
  kill "$E2E_PANEL_PID" 2>/dev/null || true; wait "$E2E_PANEL_PID" 2>/dev/null || true
  sed -i "s/^panel_size = .*/panel_size = 100% $1/" "$E2E_TMP/config/tint2/tint2rc"
  tint2 -c "$E2E_TMP/config/tint2/tint2rc" >>"$E2E_TMP/tint2.log" 2>&1 &
  E2E_PANEL_PID=$!
  E2E_PIDS+=($E2E_PANEL_PID)
}

screenshot() { import -window root "$E2E_SHOTS/e2e-$1.png"; }

# screenshot_until SECONDS NAME 'CONDITION': screenshots into $shot until the condition (which may
# read $shot) holds; the last one stays for a person to look at.
screenshot_until() {
  local seconds="$1" deadline=$((SECONDS + $1)) seen="$E2E_TMP/seen.$BASHPID"
  shot="$E2E_SHOTS/e2e-$2.png"
  while :; do
    screenshot "$2"
    e2e_traced "$3" 2>"$seen" && return 0
    if [ "$SECONDS" -ge "$deadline" ]; then
      e2e_note "timed out after $seconds s waiting for the screen to show: $3 (last screenshot ${shot##*/})$(last_seen "$seen")"
      return 1
    fi
    sleep 0.3
  done
}

# Pixel colour at x,y of the screen as "r,g,b" (0-255).
pixel_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR==2 {print $2}' | tr -d '()' | cut -d, -f1-3
}

# The X window of a client by its WM_NAME, first match.
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }

# Geometry of a window as "X Y W H" (absolute position).
window_geometry() {
  [ -n "$1" ] || return 1
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# write_agent DIR ID TYPE PARENT PROJECT REPO [TOOL] [FLAG] [ASK] [THRASH]: one agent and its side files.
write_agent() {
  local dir="$1" id="$2"
  printf '%s\n\n%s\n%s\nTerminal\n%s\n%s\n\n' "$3" "$4" "$5" "$E2E_TMP/work-$id" "$6" >"$dir/$id"
  mkdir -p "$E2E_TMP/work-$id"
  [ -n "${7:-}" ] && printf '%s' "$7" >"$dir/$id.tool"
  [ -n "${8:-}" ] && printf '%s' "$8" >"$dir/$id.flag"
  [ -n "${9:-}" ] && printf '%s' "$9" >"$dir/$id.ask"
  [ -n "${10:-}" ] && printf '%s' "${10}" >"$dir/$id.thrash"
  return 0
}

# The six agents of the page's sample list, oldest first (one second apart).
write_sample_agents() {
  local dir="$1" repo="https://github.com/vorn-desk/vorn"
  mkdir -p "$dir"
  write_agent "$dir" chat-a chat "" vorn "$repo" Grep;                 sleep 0.01
  write_agent "$dir" sub-1 Explore chat-a "" "$repo" Glob;             sleep 0.01
  write_agent "$dir" chat-b chat "" store "$repo" "" wait;             sleep 0.01
  write_agent "$dir" chat-c chat "" api "$repo" Bash alert $'Bash\nrm -rf build'; sleep 0.01
  write_agent "$dir" chat-d chat "" sdk-x "$repo" "" wait;             sleep 0.01
  write_agent "$dir" chat-e chat "" web "$repo" Bash "" "" "tests keep failing · same thing 6 times"
  local i=0 id
  for id in chat-a sub-1 chat-b chat-c chat-d chat-e; do
    touch -d "@$((1787661630 + i))" "$dir/$id"; i=$((i + 1))
  done
}

# colour_box PNG HEX: centre and size "CX CY W H" of the pixels of exactly that colour, or nothing.
colour_box() {
  local box
  box="$(convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim -format '%w %h %X %Y' info: 2>/dev/null)" || return 0
  set -- $box
  [ "${1:-0}" -gt 1 ] && [ "${2:-0}" -gt 1 ] || return 0
  echo "$(( ${3#+} + $1 / 2 )) $(( ${4#+} + $2 / 2 )) $1 $2"
}

# count_not_black PNG X Y W H: the number of pixels in the rectangle that are not black.
count_not_black() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill black -fuzz 4% -opaque black -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:
}

# Visible windows of a program class larger than a tray icon, one "ID X Y W H" per line.
big_windows() {
  local w g
  for w in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    g="$(window_geometry "$w")"
    set -- $g
    if [ "${3:-0}" -gt 200 ] && [ "${4:-0}" -gt 200 ]; then echo "$w $g"; fi  # none for a window gone
  done | sort -n -k2 || true
}

# tray_icons CLASS: the program's XEmbed icons shown in the panel's tray (viewable windows of the
# class no larger than a tray icon), one id a line.
tray_icons() {
  local w iw ih
  for w in $(xdotool search --class "$1" 2>/dev/null); do
    read -r _ _ iw ih <<<"$(window_geometry "$w")"
    if [ "${iw:-0}" -le 64 ] && [ "${iw:-0}" -ge 8 ] && [ "${ih:-0}" -le 64 ] && xwininfo -id "$w" 2>/dev/null | grep -q IsViewable; then
      echo "$w"
    fi
  done
}

# strip_window: the id of vorn's strip once one is shown. A listing that meets a window going away
# stops with an X error and lists nothing: it is asked again.
strip_window() {
  local id
  for _ in $(seq 1 40); do
    id="$(big_windows vorn | cut -d' ' -f1 | head -1)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.25
  done
  e2e_note "no strip window of vorn shown within 10 s"
  return 1
}

# strip_at "X Y W H": whether vorn's strips are exactly one window of that geometry.
strip_at() { test "$(big_windows vorn | cut -d' ' -f2-)" = "$1"; }

# Stub programs on PATH that record their argument vector and working folder, one file per start.
make_stubs() {
  mkdir -p "$E2E_TMP/bin" "$E2E_TMP/started"
  local name
  for name in "$@"; do
    cat >"$E2E_TMP/bin/$name" <<STUB
#!/bin/sh
{ printf 'cwd=%s\n' "\$PWD"; for a in "\$@"; do printf 'arg=%s\n' "\$a"; done; } >"$E2E_TMP/started/$name.\$\$"
STUB
    chmod +x "$E2E_TMP/bin/$name"
  done
  export PATH="$E2E_TMP/bin:$PATH"
}
started() { cat "$E2E_TMP/started/$1".* 2>/dev/null; }

# still_running PID LOG: whether the process runs; for one that ended, the last lines of its log
# as notes of the check that asks.
still_running() {
  kill -0 "$1" 2>/dev/null && return 0
  local line lines
  mapfile -t lines < <(tail -n 5 "$2" 2>/dev/null)
  e2e_note "it has ended; the last lines of ${2##*/}:"
  for line in "${lines[@]}"; do e2e_note "  $line"; done
  return 1
}

mtime_of() { stat -c %Y "$1" 2>/dev/null || true; }  # nothing for a missing file

# A window at GEOMETRY, under the strip, that records the clicks passing through to it.
start_click_witness() {
  xev -geometry "$1" -event button >"$E2E_TMP/xev.out" 2>/dev/null &
  E2E_PIDS+=($!)
  wait_for 5 xdotool search --onlyvisible --name "Event Tester"
}
clicks_below() { grep -c ButtonPress "$E2E_TMP/xev.out" || true; }

# check_allow_click STRIP X Y ANSWER_FILE: beside the pets (at 500,400) the strip lets a click
# through to the witness window; over "Allow" at (X, Y) it takes the mouse, and its click writes
# exactly "allow" without reaching the window below.
check_allow_click() {
  local strip answer below
  strip="$(printf %q "$1")"; answer="$(printf %q "$4")"
  xdotool mousemove 500 400
  check "the strip passes the mouse beside the pets" eventually 5 "! takes_mouse $strip"
  below="$(clicks_below)"
  xdotool click 1
  check "a click beside the pets reaches the window below" eventually 5 "[ \"\$(clicks_below)\" -gt $below ]"
  xdotool mousemove "$2" "$3"
  if eventually 10 "takes_mouse $strip"; then
    pass "the strip takes the mouse over Allow"
  else
    fail "the strip takes the mouse over Allow"
    echo "       under the pointer: $(xdotool getmouselocation --shell | tr '\n' ' ')"
    echo "       strip $1 in frame $(frame_of "$1"); vorn windows: $(big_windows vorn | tr '\n' ';')"
  fi
  below="$(clicks_below)"
  xdotool click 1
  check "Allow writes exactly \"allow\"" eventually 5 "[ \"\$(cat $answer 2>/dev/null)\" = allow ]"
  check "over a button the strip takes the click" test "$(clicks_below)" = "$below"
}

# Whether the pointer is in the window (or in the frame the window manager gave it): the X server
# finds the window under the pointer through input shapes, so this is false while it passes clicks.
# xwininfo without a window waits for the user to pick one, holding the pointer: never asked so.
frame_of() { [ -z "$1" ] || xwininfo -id "$1" -children | awk '/Parent window id/ {print $4}'; }
takes_mouse() {
  local under frame
  under="$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')"
  frame="$(( $(frame_of "$1") ))"
  [ "$under" = "$1" ] || [ "$under" = "$frame" ]
}

# Headless Wayland compositors with XWayland. Each gets a runtime folder of its own, so its socket
# name never meets another test's; XWayland takes a free X display number by its lock files and
# the compositor's log says which. Both export WAYLAND_DISPLAY and DISPLAY (and XAUTHORITY when
# the X display wants it).
wayland_runtime() {
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  export WAYLAND_DISPLAY=wayland-0  # the name a session gives its first compositor
}

# display_from_log FILE 'SED-EXPRESSION': waits for the X display number the log names.
display_from_log() {
  wait_for 20 sh -c "sed -n '$2' '$1' | grep -q ." || return 1
  export DISPLAY=":$(sed -n "$2" "$1" | head -n1)"
}

# start_weston: weston's headless backend, one 1920x1080 output, XWayland on demand.
start_weston() {
  wayland_runtime
  weston --backend=headless-backend.so --width=1920 --height=1080 --xwayland \
    --socket="$WAYLAND_DISPLAY" --log="$E2E_TMP/weston.log" >"$E2E_TMP/weston.out" 2>&1 &
  E2E_WAYLAND_PID=$!
  E2E_PIDS+=($E2E_WAYLAND_PID)
  display_from_log "$E2E_TMP/weston.log" 's/.*xserver listening on display :\([0-9]*\).*/\1/p' || return 1
  wait_for 20 xdpyinfo
}

# start_mutter: mutter as a headless Wayland display server with one 1920x1080 virtual monitor.
start_mutter() {
  wayland_runtime
  mutter --headless --wayland --wayland-display "$WAYLAND_DISPLAY" --virtual-monitor 1920x1080 \
    >"$E2E_TMP/mutter.log" 2>&1 &
  E2E_WAYLAND_PID=$!
  E2E_PIDS+=($E2E_WAYLAND_PID)
  display_from_log "$E2E_TMP/mutter.log" 's/.*Using public X11 display :\([0-9]*\).*/\1/p' || return 1
  local auth
  auth="$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)"
  [ -n "$auth" ] && export XAUTHORITY="$auth"
  wait_for 20 xdpyinfo
}

# stop_wayland: ends the Wayland compositor (and its XWayland with it) and forgets its displays.
stop_wayland() {
  kill "$E2E_WAYLAND_PID" 2>/dev/null || true
  wait "$E2E_WAYLAND_PID" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
}

# wayland_clients: the names of the processes connected through the compositor's Wayland socket,
# one a line (what the compositor starts itself talks over socket pairs and is not listed). Each
# accepted connection is paired with its client end by the peer's socket number.
wayland_clients() {
  local socket="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
  ss -xpn | awk -v socket="$socket" '
    $5 == socket && $6 != "0" { server[$8] = 1 }
    $5 == "*" || $5 == "@" { client[$6] = $0 }
    END { for (peer in server) if (peer in client) { match(client[peer], /\("[^"]*"/); print substr(client[peer], RSTART + 2, RLENGTH - 3) } }'
}

# count_not_colour PNG HEX X Y W H: the number of pixels in the rectangle that differ from the colour.
count_not_colour() {
  convert "$1" -crop "$5x$6+$3+$4" +repage -fill black -fuzz 4% -opaque "$2" -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:
}

# Whether a compositing manager owns the screen (GDK asks the X server for _NET_WM_CM_S0's owner).
composited() {
  /usr/bin/python3 -c 'import gi, sys
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
Gdk.init([])
sys.exit(0 if Gdk.Screen.get_default().is_composited() else 1)' 2>/dev/null
}

# start_wallpaper HEX: a desktop window in one colour under every other window, as file managers
# draw desktops (compositors paint their own root background, so the root's colour does not show).
start_wallpaper() {
  /usr/bin/python3 -c 'import gi, sys
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
window = Gtk.Window(title="wallpaper")
window.set_type_hint(Gdk.WindowTypeHint.DESKTOP)
window.move(0, 0)
window.set_default_size(Gdk.Screen.width(), Gdk.Screen.height())
css = Gtk.CssProvider()
css.load_from_data(("window { background: %s; }" % sys.argv[1]).encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
window.connect("destroy", Gtk.main_quit)
window.show()
Gtk.main()' "$1" >>"$E2E_TMP/wallpaper.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 xdotool search --onlyvisible --name '^wallpaper$'
}

# start_compositor picom|xcompmgr: a compositing manager from Debian, as a user starts it (no GL).
start_compositor() {
  case "$1" in
    picom) picom --backend xrender --config /dev/null >>"$E2E_TMP/compositor.log" 2>&1 & ;;
    xcompmgr) xcompmgr >>"$E2E_TMP/compositor.log" 2>&1 & ;;
  esac
  E2E_COMPOSITOR_PID=$!
  E2E_PIDS+=($E2E_COMPOSITOR_PID)
  wait_for 10 composited
}
stop_compositor() {
  kill "$E2E_COMPOSITOR_PID" 2>/dev/null || true; wait "$E2E_COMPOSITOR_PID" 2>/dev/null || true
  wait_for 10 sh -c '! composited'
}

# remember_desktop: a screenshot of the desktop before vorn draws on it, for count_changed.
# need_vorn [COMMAND...]: VORN is this build's program; without it, or without a command the test
# drives (a window manager), the test is skipped.
need_vorn() {
  VORN="$E2E_BUILD/src/vorn"
  if [ ! -x "$VORN" ]; then echo "  skipped: this build has no vorn program"; exit 0; fi
  local command
  for command in "$@"; do
    if ! command -v "$command" >/dev/null; then echo "  skipped: $command is not installed"; exit 0; fi
  done
}

remember_desktop() { import -window root "$E2E_TMP/desktop.png"; }
# count_changed PNG X Y W H: the number of pixels in the rectangle that differ from the remembered desktop.
count_changed() {
  convert "$E2E_TMP/desktop.png" "$1" -crop "$4x$5+$2+$3" +repage -compose difference -composite \
    -colorspace gray -threshold 4% -format '%[fx:round(mean*w*h)]' info:
}

# ---- Other window managers and panels, as Debian ships them, for the desktop cases of each.

# struts_shown: "WINDOW LEFT RIGHT TOP BOTTOM" of every mapped window among the root's children
# and their children that reserves an edge (_NET_WM_STRUT_PARTIAL), whether or not a window
# manager lists it among its clients.
struts_shown() {
  local top child
  for top in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
    for child in "$top" $(xwininfo -id "$top" -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
      xwininfo -id "$child" 2>/dev/null | grep -q IsViewable || continue
      xprop -id "$child" _NET_WM_STRUT_PARTIAL 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\),.*/\1 \2 \3 \4/p' |
        awk -v w="$child" '$1 + $2 + $3 + $4 > 0 {print w, $0}'
    done
  done
  return 0
}
bars_shown() { [ -n "$(struts_shown)" ]; }

# start_awesome: awesome with Debian's default configuration: a wibar along the top, which is no
# client of the window manager, and no _NET_WORKAREA.
start_awesome() {
  mkdir -p "$E2E_TMP/config"
  XDG_CONFIG_HOME="$E2E_TMP/config" HOME="$E2E_TMP" awesome >"$E2E_TMP/awesome.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK
  wait_for 10 bars_shown || true
}

# start_i3: i3 with an i3bar along the bottom (its strut on the bar's own window in an i3 frame,
# no _NET_WORKAREA); windows titled "float" float.
start_i3() {
  cat >"$E2E_TMP/i3.conf" <<'CONF'
# i3 config file (v4)
font pango:monospace 8
for_window [title="^float$"] floating enable
bar {
  position bottom
}
CONF
  HOME="$E2E_TMP" i3 -c "$E2E_TMP/i3.conf" >"$E2E_TMP/i3.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK
  wait_for 10 bars_shown || true
}

# start_icewm: icewm with its own taskbar along the bottom.
start_icewm() {
  HOME="$E2E_TMP" icewm >"$E2E_TMP/icewm.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK
  wait_for 10 sh -c 'xprop -root _NET_WORKAREA | grep -q CARDINAL'
}

# start_typing_witness [TITLE [GEOMETRY]]: a terminal that the window manager focuses, whose
# keystrokes land in $E2E_TMP/typed.
start_typing_witness() {
  xterm -title "${1:-typing}" -geometry "${2:-80x20+100+100}" -e sh -c "stty -icanon; cat > '$E2E_TMP/typed'" \
    >>"$E2E_TMP/xterm.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^${1:-typing}\$'"
  E2E_TYPING_WINDOW="$(window_named "${1:-typing}")"
}
typed() { cat "$E2E_TMP/typed" 2>/dev/null; }

# The window the window manager calls active (_NET_ACTIVE_WINDOW), as a decimal id.
active_window() { printf '%d\n' "$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')" 2>/dev/null; }

# card_pixels BOTTOM: how many pixels of the hover card's place differ from the remembered desktop,
# above the one pet of a strip whose bottom edge is at BOTTOM (the pet centred at 960).
card_pixels() {
  import -window root "$E2E_TMP/card.png"
  count_changed "$E2E_TMP/card.png" 760 $(($1 - 200)) 400 100
}

# pet_pixels BOTTOM: the same for the pet itself.
pet_pixels() {
  import -window root "$E2E_TMP/pet.png"
  count_changed "$E2E_TMP/pet.png" 910 $(($1 - 90)) 100 90
}

# check_card_goes NAME BOTTOM: hovering the pet shows its card; leaving it smoothly (30 steps of
# 12 ms, as a hand moves) takes the card away within a second.
check_card_goes() {
  local bottom="$2" i
  check "$1: the pet is drawn" eventually 15 "[ \"\$(pet_pixels $bottom)\" -gt 200 ]"
  xdotool mousemove 960 $((bottom - 40)); sleep 0.1; xdotool mousemove 962 $((bottom - 42))
  check "$1: hovering the pet shows its card" eventually 5 "[ \"\$(card_pixels $bottom)\" -gt 1000 ]"
  for i in $(seq 1 30); do xdotool mousemove $((962 + i * 10)) $((bottom - 42 - i * 12)); sleep 0.012; done
  check "$1: the card goes when the pointer leaves" eventually 1 "[ \"\$(card_pixels $bottom)\" -lt 50 ]"
}

# start_vorn_with_pet PROJECT [ASK]: $VORN on a marker folder of one waiting agent (standing still,
# centred at 960), asking for permission when ASK is given; sets $strip once the strip is shown.
start_vorn_with_pet() {
  export VORN_MARKER_DIR="$E2E_TMP/marker"
  mkdir -p "$VORN_MARKER_DIR"
  write_agent "$VORN_MARKER_DIR" one chat "" "$1" "https://github.com/vorn-desk/vorn" "" wait "${2:-}"
  "$VORN" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
  E2E_PIDS+=($!)
  strip="$(strip_window)" || fail "the strip window shown"
}

# Whether vorn's strip is shown (mapped, and its frame too), and the root's "show desktop" flag.
strip_shown() { xwininfo -id "$strip" 2>/dev/null | grep -q IsViewable; }
desktop_flag() { xprop -root _NET_SHOWING_DESKTOP | sed -n 's/.*= //p'; }

# click_allow NAME: clicks the Allow button on screen, the pointer moved there as a hand moves it,
# and checks that the pet's agent gets the answer.
click_allow() {
  local ax ay i
  screenshot_until 10 "$1" '[ -n "$(colour_box "$shot" "#38B359")" ]' || true
  read -r ax ay _ _ <<<"$(colour_box "$shot" '#38B359')"
  if [ -z "${ax:-}" ]; then fail "$1: Allow found on screen"; return 0; fi
  for i in $(seq 10 -1 0); do xdotool mousemove "$((ax - i * 8))" "$((ay - i * 8))"; sleep 0.012; done
  eventually 5 'takes_mouse "$strip"' || true
  xdotool click 1
  check "$1: Allow answers" eventually 5 '[ "$(cat "$VORN_MARKER_DIR/one.ans" 2>/dev/null)" = allow ]'
}
