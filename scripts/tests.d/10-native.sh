#!/usr/bin/env bash
# Native unit and integration tests (GoogleTest through CTest).
set -euo pipefail
cd "$(dirname "$0")/../.."
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"
