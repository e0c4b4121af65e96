#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test suite.
# Each suite is a script in scripts/tests.d, run in name order; any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
failed=()
for suite in scripts/tests.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "=== ${suite##*/}"
  if ! bash "$suite"; then failed+=("${suite##*/}"); fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed suites: ${failed[*]}" >&2
  exit 1
fi
echo "all test suites passed"
