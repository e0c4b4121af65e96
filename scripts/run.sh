#!/usr/bin/env bash
# Installs what the program needs, builds only the program (and the page it embeds), installs it
# and runs it on the current X session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --program
bash scripts/build.sh vorn
# The program, its menu entry and its icon go to the usual places under /usr/local.
cmake --install build >/dev/null
exec "$(cmake -L -N build 2>/dev/null | sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p')/bin/vorn"
