#!/usr/bin/env bash
# The page's unit tests (Vitest).
set -euo pipefail
cd "$(dirname "$0")/../../page"
npx vitest run
