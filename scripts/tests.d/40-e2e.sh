#!/usr/bin/env bash
# Desktop end-to-end tests: every tests/e2e/*.sh on real X servers, each in its own session bus.
set -uo pipefail
cd "$(dirname "$0")/../.."
failed=()
for test in tests/e2e/*.sh; do
  [ "${test##*/}" = lib.sh ] && continue
  echo "--- ${test##*/}"
  # The session bus logs its activations on standard error; only the test's own lines matter.
  if ! dbus-run-session -- bash "$test" 2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2); then
    failed+=("${test##*/}")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed e2e tests: ${failed[*]}" >&2
  exit 1
fi
