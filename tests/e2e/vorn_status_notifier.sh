#!/usr/bin/env bash
# The tray icon on a desktop with a StatusNotifier host (KDE, XFCE, GNOME with the AppIndicator
# extension): the icon registers with the watcher, shows "Vorn" as its title, and "Quit Vorn" in
# its menu ends the program with status 0. A watcher that starts after vorn (the race of a login's
# autostart) gets the icon too, with the XEmbed icon in the panel's tray until then, and so does
# a watcher that restarts.
source "$(dirname "$0")/lib.sh"
need_vorn
SNI="$(dirname "$0")/sni.py"

start_xvfb
start_desktop  # an XEmbed tray too: the icon must choose the StatusNotifier host
# start_watcher LOG: a StatusNotifier watcher, as a desktop's panel starts one; its pid in WATCHER_PID.
start_watcher() {
  "$SNI" watch "$1" &
  WATCHER_PID=$!
  E2E_PIDS+=($WATCHER_PID)
  check "a StatusNotifier watcher runs" wait_for 10 grep -q watching "$1"
}
stop_watcher() { kill "$WATCHER_PID" 2>/dev/null || true; wait "$WATCHER_PID" 2>/dev/null || true; }
# quits_through_item LOG: "Quit Vorn" in the menu of the item registered in the log ends vorn with
# status 0, and the icon's image file goes with it.
quits_through_item() {
  local service path icon status
  read -r _ service path <<<"$(grep "^item " "$1" | tail -1)"
  if [ -z "${service:-}" ]; then fail "an item to quit through"; return; fi
  icon="$("$SNI" props "$service" "$path" | sed -n 's/^IconName=//p')" || true
  check "its menu has \"Quit Vorn\", which ends the program" "$SNI" click "$service" "$path" "Quit Vorn"
  set +e; timeout 10 tail --pid="$VORN_PID" -f /dev/null; wait "$VORN_PID"; status=$?; set -e
  check "exit status 0" test "$status" = 0
  check "the icon file is gone with it" test ! -e "$icon"
}

start_watcher "$E2E_TMP/watcher.log"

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
  check "no XEmbed icon besides" test -z "$(tray_icons vorn)"
  quits_through_item "$E2E_TMP/watcher.log"
fi
stop_watcher

echo "--- a watcher started after vorn"
"$VORN" >/dev/null 2>"$E2E_TMP/late.err" &
VORN_PID=$!
E2E_PIDS+=($VORN_PID)
check "without a watcher, the XEmbed icon is in the panel's tray" eventually 15 '[ -n "$(tray_icons vorn)" ]'
import -window root -crop 1920x30+0+1050 "$E2E_SHOTS/e2e-tray-before-watcher.png"
start_watcher "$E2E_TMP/late.log"
check "the icon registers with the watcher that came later" wait_for 15 grep -q "^item " "$E2E_TMP/late.log"
check "the XEmbed icon is gone once it has" eventually 10 '[ -z "$(tray_icons vorn)" ]'
import -window root -crop 1920x30+0+1050 "$E2E_SHOTS/e2e-tray-after-watcher.png"
echo "--- the watcher restarts"
stop_watcher
check "without it, the XEmbed icon is back" eventually 15 '[ -n "$(tray_icons vorn)" ]'
start_watcher "$E2E_TMP/restarted.log"
check "the icon registers with the restarted watcher" wait_for 15 grep -q "^item " "$E2E_TMP/restarted.log"
check "the XEmbed icon is gone again" eventually 10 '[ -z "$(tray_icons vorn)" ]'
quits_through_item "$E2E_TMP/restarted.log"

e2e_finish
