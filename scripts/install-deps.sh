#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 or 13 machine (run as root).
# Package lists live in scripts/deps/*.apt, one package per line; '#' starts a comment.
# With --program only the lists the program and its build need (PROGRAM_LISTS); else every list.
set -euo pipefail
cd "$(dirname "$0")/.."

PROGRAM_LISTS=(base host sprites)
lists=(scripts/deps/*.apt)
if [ "${1:-}" = --program ]; then
  lists=("${PROGRAM_LISTS[@]/#/scripts/deps/}")
  lists=("${lists[@]/%/.apt}")
fi

mapfile -t packages < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's toolchain (Vite 6, Vitest 3) runs on Node.js 18, Debian 12's own; a Node.js already
# on the PATH (with its npm) is used as it is.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm
fi
node -e 'if (Number(process.versions.node.split(".")[0]) < 18) { console.error("vorn: Node.js >= 18 is needed, found "+process.versions.node); process.exit(1) }'

if [ -f page/package-lock.json ]; then
  (cd page && { [ -d node_modules ] && npm ls >/dev/null 2>&1 || npm ci --no-audit --no-fund --loglevel=error; })
fi
