#!/usr/bin/env bash
# The built page in Debian's chromium: preview, leader and follower roles.
# Screenshots land in build/screenshots/page-*.png.
set -euo pipefail
cd "$(dirname "$0")/../../page"
[ -f dist/index.html ] || npm run --silent build
npm run --silent test:browser
