#!/usr/bin/env bash
# The libFuzzer harnesses in fuzz/, built with clang (and AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/, each run for FUZZ_SECONDS (default 8) from its seed
# corpus. New inputs go to build-fuzz/corpus/<name>/ (the seeds in the tree stay as they are);
# an input that breaks a harness is kept as build-fuzz/artifacts/<name>-crash-* and fails the suite.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-8}"
[ -f page/dist/index.html ] || (cd page && npm run --silent build) || exit 1

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON \
  -DVORN_PAGE=OFF -DVORN_PAGE_DIST="$PWD/page/dist" >/dev/null || exit 1
cmake --build build-fuzz --target fuzzers -j"$(nproc)" || exit 1

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/artifacts
passed=0
failed=()
for seeds in fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  log="build-fuzz/$name.log"
  if "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" \
       "$work" "$seeds" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "fuzz_$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds}s, corpus $(ls "$work" | wc -l) inputs"
  else
    failed+=("$name")
    echo "fuzz_$name FAILED:" >&2
    tail -n 40 "$log" >&2
  fi
done
echo "fuzz: $passed passed, ${#failed[@]} failed"
[ "${#failed[@]}" -eq 0 ]
