#!/usr/bin/env bash
# The page channel against a busy, a misbehaving and a stopped host: what a new document sends
# first is served after its window was reset for it, however busy the host's loop; a peer that
# does not play by the channel's bounds is disconnected, and the host's memory stays bounded; a
# host stopped for longer than the old time limit loses no pets.
source "$(dirname "$0")/lib.sh"
PROGRAM="$E2E_BUILD/tests/gtk/channel_program/vorn_channel_program"
PAGE="$E2E_ROOT/tests/gtk/channel_program/page"
start_xvfb
start_desktop
seen() { grep -c -- "$1" "$E2E_TMP/race.out" || true; }

echo "--- a new document's first calls on a nearly saturated host loop"
# Twelve documents of strip0 each check once and load the next; strip1 is made, checks once and
# is closed, six times over. The loop is kept busy 25 ms of every 30 throughout.
mkfifo "$E2E_TMP/race.in"
"$PROGRAM" "$PAGE" --entry="index.html?race=12" <"$E2E_TMP/race.in" >"$E2E_TMP/race.out" 2>"$E2E_TMP/race.err" &
program_pid=$!
E2E_PIDS+=($program_pid)
exec 3>"$E2E_TMP/race.in"
echo "busy 25 30" >&3
remade=0
for round in $(seq 1 6); do
  checked="$(seen "race strip1 listen")"
  echo "open strip1" >&3
  eventually 60 '[ "$(seen "race strip1 listen")" -gt "$checked" ]' || break
  echo "close strip1" >&3
  eventually 10 'echo windows >&3; sleep 0.2; grep "^windows:" "$E2E_TMP/race.out" | tail -1 | grep -vq strip1' || break
  remade=$round
done
check "strip0 went through its documents" eventually 180 '[ "$(seen "race strip0 done")" -ge 1 ]'
echo "busy 0 0" >&3
echo "  $(seen 'race strip0 listen') checks of strip0's documents, $(seen 'race strip1 listen') of strip1's"
check "every new document kept its listener and its mark" test "$(seen ' lost')" = 0 -a "$(seen 'threw')" = 0
check "strip1 was made six times" test "$remade" = 6
grep -- " lost\|threw" "$E2E_TMP/race.out" | head -5 | sed 's/^/  /' || true

echo "--- a peer that misbehaves"
socket_name="$(ss -xlp 2>/dev/null | grep -o "@vorn-page-$program_pid-[0-9a-f-]*" | head -1 || true)"
# Only the program's own children may connect: the peer is started as one.
echo "spawn /usr/bin/python3 $E2E_ROOT/tests/e2e/page_socket_peer.py ${socket_name#@} abuse" >&3
check "the peer is through" wait_for 180 grep -q "^abuse done" "$E2E_TMP/race.out"
grep "^abuse" "$E2E_TMP/race.out" | sed 's/^/  /' || true
said() { grep "^abuse $1" "$E2E_TMP/race.out" | grep -q -- "$2"; }
check "a peer that never reads its answers is disconnected" said never-read ': disconnected'
check "a frame over the limit is disconnected" said oversized ': disconnected'
check "a call nested too deep is refused, the connection kept" \
  said deep 'malformed page call: nested deeper than 64 levels; the connection still answers'
check "the host answers on" said done 'the host still answers'
# Far below what an unbounded host takes (gigabytes): the caps are 8 MiB a frame, 16 MiB unsent.
growth() {
  local grown
  grown="$(grep "^abuse $1" "$E2E_TMP/race.out" | sed -n 's/.*host \([0-9]*\) -> \([0-9]*\) MB.*/\2 - \1/p' || true)"
  echo "$((${grown:-9999}))"
}
check "the host's memory stays bounded for a peer that never reads (grew $(growth never-read) MB)" \
  test "$(growth never-read)" -lt 200
check "and for eight unfinished frames (grew $(growth unfinished) MB)" test "$(growth unfinished)" -lt 200
exec 3>&-
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true

echo "--- a host stopped for 6.5 s"
export VORN_MARKER_DIR="$E2E_TMP/markers"
write_sample_agents "$VORN_MARKER_DIR"
"$E2E_BUILD/src/vorn" >"$E2E_TMP/vorn.out" 2>"$E2E_TMP/vorn.err" &
vorn_pid=$!
E2E_PIDS+=($vorn_pid)
# The waiting pets, which stand still, are centred at 576 and 1344 (see vorn_desk.sh).
pets_drawn() { [ "$(count_not_black "$shot" 546 960 60 88)" -gt 200 ] && [ "$(count_not_black "$shot" 1314 960 60 88)" -gt 200 ]; }
check "the pets are shown" screenshot_until 30 stalled-before pets_drawn
# The host's end of the page's connection, named by its socket's inode.
connection() { ss -xp state established 2>/dev/null | grep -o "@vorn-page-$vorn_pid-[0-9a-f-]* *[0-9]*" | awk '{print $2}' | sort; }
before="$(connection)"
kill -STOP "$vorn_pid"
sleep 6.5
kill -CONT "$vorn_pid"
# A pass that had given up on the stopped host would show no pets until a later pass.
missing=0
for i in $(seq 1 12); do
  sleep 0.25
  screenshot stalled-after
  shot="$E2E_SHOTS/e2e-stalled-after.png"
  pets_drawn || missing=$((missing + 1))
done
check "the pets stay through the stop and after it" test "$missing" = 0
check "the page calls on through the connection it had" test -n "$before" -a "$(connection)" = "$before"
kill "$vorn_pid"; wait "$vorn_pid" 2>/dev/null || true

e2e_finish
