#!/usr/bin/env bash
# Vorn beside its yardsticks, in one run on one display (Xvfb 1920x1080 + openbox, no compositing
# manager): Vorn with the six sample agents, the engine floor (the smallest WebKitGTK strip moving
# six sprites, ../shared/yardsticks/engine-floor, run as its README says), and Vorn with no agents.
# Each runs alone, one after the other, in ROUNDS interleaved rounds, every second round in the
# reverse order so that a drift of the machine's load weighs on each alike; each is
# measured for MEASURE_SECONDS after WARM_SECONDS. CPU is % of one core: the program with all its
# child processes (WebKit's web and network processes), the ratio that counts, and beside it the X
# server's share and the sum of both; PSS and private memory are the tree's, each its mean over the
# measuring time. The floor moves its sprites at 20 frames a second, Vorn's moving pets at 24:
# FLOOR_QUERY='mode=raf&fps=24' runs the floor at Vorn's rate. With BASELINE_BUILD=DIR, the subject
# "base" is Vorn of that build tree with the six sample agents (SUBJECTS='vorn base' compares two
# builds in the same rounds). Runs one after the other see
# different loads of the machine: read the ratios over several rounds, not one run.
source "$(dirname "$0")/../tests/e2e/lib.sh"
unset WEBKIT_DISABLE_COMPOSITING_MODE  # measure what users get
VORN="$E2E_BUILD/src/vorn"
FLOOR_DIR="${FLOOR_DIR:-$E2E_ROOT/../shared/yardsticks/engine-floor}"
ROUNDS="${ROUNDS:-2}"
WARM_SECONDS="${WARM_SECONDS:-8}"
MEASURE_SECONDS="${MEASURE_SECONDS:-20}"
SUBJECTS="${SUBJECTS:-vorn floor idle}"
export FLOOR_WORK="$E2E_TMP/floor"
export NO_AT_BRIDGE=1

start_xvfb
SERVER_PID="${E2E_PIDS[0]}"
openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK

start_subject() {  # prints the pid of the subject's root process
  case "$1" in
    vorn|base)
      # Written afresh for every run, so the alerting pet is always at the same stage of its alert.
      rm -rf "$E2E_TMP/marker"; write_sample_agents "$E2E_TMP/marker"
      VORN_MARKER_DIR="$E2E_TMP/marker" "$(program_of "$1")" >/dev/null 2>&1 & echo $! ;;
    idle)
      rm -rf "$E2E_TMP/empty"; mkdir -p "$E2E_TMP/empty"
      VORN_MARKER_DIR="$E2E_TMP/empty" "$VORN" >/dev/null 2>&1 & echo $! ;;
    floor) bash "$FLOOR_DIR/run.sh" "$E2E_ROOT" ${FLOOR_QUERY:+"$FLOOR_QUERY"} ;;
  esac
}

program_of() { if [ "$1" = base ]; then echo "${BASELINE_BUILD:-}/src/vorn"; else echo "$VORN"; fi; }

available() {
  case "$1" in
    vorn|idle) [ -x "$VORN" ] ;;
    base) [ -n "${BASELINE_BUILD:-}" ] && [ -x "$(program_of base)" ] ;;
    floor) [ -f "$FLOOR_DIR/run.sh" ] ;;
  esac
}

declare -A CPU PSS XCPU PRIV
reversed() { local out="" word; for word in $1; do out="$word $out"; done; echo $out; }
for round in $(seq 1 "$ROUNDS"); do
  order="$SUBJECTS"; (( round % 2 == 0 )) && order="$(reversed "$SUBJECTS")"
  for subject in $order; do
    if ! available "$subject"; then echo "$subject: not available, skipped"; continue; fi
    pid="$(start_subject "$subject")"
    E2E_PIDS+=($pid)
    sleep "$WARM_SECONDS"
    echo "round $round, $subject:"
    out="$(python3 "$(dirname "$0")/proc_cost.py" "$pid" "$MEASURE_SECONDS" "$SERVER_PID")"
    grep -v '^figures:' <<<"$out"
    read -r cpu pss xcpu priv < <(sed -n 's/^figures: //p' <<<"$out")
    CPU[$subject]+="$cpu "; PSS[$subject]+="$pss "; XCPU[$subject]+="$xcpu "; PRIV[$subject]+="$priv "
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    # The floor's parent shell has exited: wait until its process is gone before the next run.
    wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || kill -9 "$pid" 2>/dev/null || true
    sleep 1
  done
done

echo "=== summary: median of $ROUNDS run(s), CPU % of one core: the program [all runs], the X server, both, PSS and private memory MB"
summary_args=()
for subject in $SUBJECTS; do
  [ -n "${CPU[$subject]:-}" ] && summary_args+=("$subject" "${CPU[$subject]}" "${XCPU[$subject]}" "${PSS[$subject]}" "${PRIV[$subject]}")
done
python3 - "${summary_args[@]}" <<'PY'
import statistics, sys
args = sys.argv[1:]
rows = {}
cpus = {}
for i in range(0, len(args), 5):
    name, cpu, xcpu, pss, priv = args[i], *[list(map(float, a.split())) for a in args[i + 1:i + 5]]
    cpus[name] = cpu
    total = [c + x for c, x in zip(cpu, xcpu)]
    rows[name] = (statistics.median(cpu), statistics.median(total), statistics.median(pss), statistics.median(priv))
    runs = " ".join(f"{c:.1f}" for c in cpu)
    print(f"  {name:<10} program {rows[name][0]:6.2f} % [{runs}]   X server {statistics.median(xcpu):5.2f} %"
          f"   with X {rows[name][1]:6.2f} %   PSS {rows[name][2]:6.1f}   private {rows[name][3]:6.1f}")
# The program's own cost (host, web and network processes) is the ratio that counts; the X server
# is what drawing its pixels costs the display, shown beside it.
# The machine's load drifts between runs; the subjects of one round ran within a minute of each
# other, so the ratio of each round is given too, and the median of those.
for name, yardstick in (("vorn", "floor"), ("vorn", "base")):
    if name in rows and yardstick in rows:
        (c, x, p, v), (fc, fx, fp, fv) = rows[name], rows[yardstick]
        per_round = [a / b for a, b in zip(cpus[name], cpus[yardstick]) if b > 0]
        rounds = " ".join(f"{r:.2f}" for r in per_round)
        # The middle half of the rounds' ratios: how far one run's ratio can be trusted.
        spread = ""
        if len(per_round) >= 4:
            q1, _, q3 = statistics.quantiles(per_round, n=4)
            spread = f", middle half {q1:.2f}-{q3:.2f}x"
        print(f"  {name}/{yardstick}: CPU {c / fc:.2f}x (with X server {x / fx:.2f}x)"
              f"   PSS {p / fp:.2f}x   private {v / fv:.2f}x"
              f"   CPU by round {statistics.median(per_round):.2f}x{spread} [{rounds}]")
PY
