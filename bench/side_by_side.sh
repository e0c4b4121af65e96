# Sourced by the benchmarks that can measure another build beside this one.
# side_by_side LABEL COMMAND ARG...: prints "LABEL: " and the output of "COMMAND ARG... BUILD" for
# this build tree ($E2E_BUILD); with BASELINE_BUILD=DIR set, for that build tree too, the two in
# alternating rounds (ROUNDS, 3 by default) so that both see the same machine, each line tagged
# with its build.
side_by_side() {
  local label="$1" builds=("$E2E_BUILD") round build tag
  shift
  [ -n "${BASELINE_BUILD:-}" ] && builds+=("$BASELINE_BUILD")
  for round in $(seq 1 "${ROUNDS:-$([ -n "${BASELINE_BUILD:-}" ] && echo 3 || echo 1)}"); do
    for build in "${builds[@]}"; do
      tag=""
      [ "${#builds[@]}" -gt 1 ] && tag=" [$build]"
      echo "$label$tag: $("$@" "$build")"
    done
  done
}
