#!/usr/bin/env bash
# The tray icon on a desktop with a StatusNotifier host (KDE, XFCE, GNOME with the AppIndicator
# extension): the icon registers with the watcher, shows "Vorn" as its title, and "Quit Vorn" in
# its menu ends the program with status 0.
source "$(dirname "$0")/lib.sh"
VORN="$E2E_BUILD/src/vorn"
if [ ! -x "$VORN" ]; then echo "  skipped: this build has no vorn program"; exit 0; fi
SNI="$(dirname "$0")/sni.py"

start_xvfb
start_desktop  # an XEmbed tray too: the icon must choose the StatusNotifier host
"$SNI" watch "$E2E_TMP/watcher.log" &
E2E_PIDS+=($!)
check "a StatusNotifier watcher runs" wait_for 10 grep -q watching "$E2E_TMP/watcher.log"

export VORN_MARKER_DIR="$E2E_TMP/marker"
"$VORN" >/dev/null 2>"$E2E_TMP/vorn.err" &
VORN_PID=$!
E2E_PIDS+=($VORN_PID)
check "the icon registers with the watcher" wait_for 15 grep -q "^item " "$E2E_TMP/watcher.log"
read -r _ service path <<<"$(grep "^item " "$E2E_TMP/watcher.log" | head -1)"
if [ -n "${service:-}" ]; then
  "$SNI" props "$service" "$path" >"$E2E_TMP/props" || true
  check "its title is \"Vorn\"" grep -qx "Title=Vorn" "$E2E_TMP/props"
  check "it is shown" grep -qx "Status=Active" "$E2E_TMP/props"
  icon="$(sed -n 's/^IconName=//p' "$E2E_TMP/props")"
  check "its image is the program's icon" sh -c "[ -s '$icon' ] && file '$icon' | grep -q 'PNG image data'"
  small_visible_windows() {
    local w iw
    for w in $(xdotool search --class vorn 2>/dev/null); do
      read -r _ _ iw _ <<<"$(window_geometry "$w")"
      if [ "$iw" -le 64 ] && xwininfo -id "$w" | grep -q IsViewable; then echo "$w"; fi
    done
  }
  check "no XEmbed icon besides" test -z "$(small_visible_windows)"
  check "its menu has \"Quit Vorn\", which ends the program" "$SNI" click "$service" "$path" "Quit Vorn"
  set +e; timeout 10 tail --pid="$VORN_PID" -f /dev/null; wait "$VORN_PID"; status=$?; set -e
  check "exit status 0" test "$status" = 0
  check "the icon file is gone with it" test ! -e "$icon"
fi

e2e_finish
