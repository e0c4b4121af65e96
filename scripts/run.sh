#!/usr/bin/env bash
# Installs what is needed, builds Vorn and runs it on the current X session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/src/vorn ]; then
  # The program, its menu entry and its icon go to the usual places under /usr/local.
  cmake --install build >/dev/null
  exec "$(cmake -L -N build 2>/dev/null | sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p')/bin/vorn"
fi
# Until the native host is built, serve the page on its own: it shows the sample agents.
echo "Serving the page at http://127.0.0.1:4173/ (preview of the sample agents)"
cd page && exec npx vite preview --host 127.0.0.1 --port 4173 --strictPort
