#!/usr/bin/env bash
# Tries the README's two commands as a new user would: in a stock Debian root made with debootstrap
# (main, -updates and -security), as root, on a fresh clone of this checkout's HEAD.
#   scripts/check-fresh-debian.sh bookworm|trixie [--keep] [FOLDER]
# Run as root on a Debian machine; takes about 20 minutes. The root is made in FOLDER (default: a
# new folder under /var/tmp) and removed at the end unless --keep is given. The first command
# starts Vorn on an Xvfb display of this machine: it passes once a strip window of vorn shows there
# (a screenshot of it is left in FOLDER). Logs: FOLDER/run.log and FOLDER/test.log.
# Of the machine only its locally added CA certificates go into the root, as a machine behind the
# same proxy would have them.
set -euo pipefail

release="" keep=0 folder=""
for arg in "$@"; do
  case "$arg" in
    bookworm | trixie) release="$arg" ;;
    --keep) keep=1 ;;
    -*) echo "unknown option: $arg" >&2; exit 2 ;;
    *) folder="$arg" ;;
  esac
done
if [ -z "$release" ]; then
  echo "usage: $0 bookworm|trixie [--keep] [FOLDER]" >&2
  exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "check-fresh-debian: run it as root (debootstrap, chroot, mount)" >&2; exit 2; }
repo="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$repo" rev-parse HEAD)"

needed=()
for tool in debootstrap:debootstrap Xvfb:xvfb xdotool:xdotool xdpyinfo:x11-utils; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || needed+=("${tool#*:}")
done
if [ "${#needed[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${needed[@]}" >/dev/null
fi

folder="${folder:-$(mktemp -d /var/tmp/vorn-fresh-"$release".XXXXXX)}"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
root="$folder/root"
xvfb=""

# Everything this script started runs in the root (or is the Xvfb); everything it mounted is
# under the root. Both go, whichever way the script ends.
in_root_pids() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
stop_root_processes() {
  local pids
  pids="$(in_root_pids)"
  [ -z "$pids" ] && return 0
  kill $pids 2>/dev/null || true
  for _ in $(seq 1 20); do
    [ -z "$(in_root_pids)" ] && return 0
    sleep 0.5
  done
  pids="$(in_root_pids)"
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  sleep 0.5
}
unmount_root() {
  local m
  # Deepest first; also what the tests inside mounted.
  for m in $(awk -v r="$root/" 'index($2, r) == 1 {print $2}' /proc/self/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
}
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  stop_root_processes
  unmount_root
  if [ "$keep" -eq 0 ]; then
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

say() { echo "check-fresh-debian $release: $*"; }
# give_up WHAT: the setup log's last lines, and the end.
give_up() {
  tail -n 20 "$folder/debootstrap.log" >&2
  say "$1 failed"
  exit 1
}

started=$SECONDS
say "making a stock root in $root"
debootstrap "$release" "$root" >"$folder/debootstrap.log" 2>&1 || give_up debootstrap
# The archive debootstrap took, with the release's updates and security suites beside it.
mirror="$(awk '$1 == "deb" {print $2; exit}' "$root/etc/apt/sources.list")"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $release main
deb $mirror $release-updates main
deb ${mirror%/}-security $release-security main
SOURCES
mkdir -p "$root/usr/local/share/ca-certificates"
for crt in /usr/local/share/ca-certificates/*.crt; do
  [ -e "$crt" ] && cp "$crt" "$root/usr/local/share/ca-certificates/"
done

mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /dev/shm "$root/dev/shm"

# A root login's environment, nothing of this shell's.
root_env=(/usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
in_root() { chroot "$root" "${root_env[@]}" "$@"; }
# A stock system keeps its packages current; ca-certificates (when there) takes the added ones.
in_root bash -c 'export DEBIAN_FRONTEND=noninteractive; apt-get update -qq && apt-get upgrade -y -qq &&
  if command -v update-ca-certificates >/dev/null; then update-ca-certificates; fi' \
  >>"$folder/debootstrap.log" 2>&1 || give_up "updating the root"
say "root made in $((SECONDS - started)) s ($(cat "$root/etc/debian_version"))"

git clone -q --no-hardlinks "$repo" "$root/root/vorn"
git -C "$root/root/vorn" checkout -q --detach "$commit"

# The first command, on an X display of this machine; the root reaches its socket.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do [ -s "$folder/display" ] && break; sleep 0.2; done
display=":$(head -n1 "$folder/display")"
mkdir -p "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X${display#:}"
mount --bind "/tmp/.X11-unix/X${display#:}" "$root/tmp/.X11-unix/X${display#:}"

say "bash scripts/run.sh (DISPLAY=$display)"
started=$SECONDS
in_root env DISPLAY="$display" bash -c 'cd /root/vorn && exec bash scripts/run.sh' >"$folder/run.log" 2>&1 &
run=$!
run_result=failed
# Installing and building take minutes. Vorn shows a strip once an agent is there: the README's
# demo agent is written as soon as Vorn has made its folder.
markers="$root/tmp/vorn.agents"
while kill -0 "$run" 2>/dev/null && [ $((SECONDS - started)) -lt 3600 ]; do
  if [ -d "$markers" ] && [ ! -e "$markers/demo" ]; then
    printf '%s\n' chat "" "" demo Terminal /root https://github.com/vorn-desk/vorn "" >"$markers/demo"
  fi
  strip="$(DISPLAY="$display" xdotool search --onlyvisible --class vorn 2>/dev/null | head -1 || true)"
  if [ -n "$strip" ]; then
    sleep 3
    run_result=passed
    DISPLAY="$display" xwininfo -id "$strip" | sed -n 's/^ *\(Absolute\|Width\|Height\)/\1/p' >>"$folder/run.log"
    if command -v import >/dev/null; then
      DISPLAY="$display" import -window root "$folder/run-screen.png" 2>/dev/null || true
    fi
    break
  fi
  sleep 1
done
run_seconds=$((SECONDS - started))
if kill -0 "$run" 2>/dev/null; then
  kill "$run" 2>/dev/null || true
else
  run_result=failed
fi
wait "$run" 2>/dev/null || true
stop_root_processes
umount "$root/tmp/.X11-unix/X${display#:}"
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
xvfb=""
say "bash scripts/run.sh: $run_result after $run_seconds s"
[ "$run_result" = passed ] || tail -n 20 "$folder/run.log" | sed 's/^/  /'

say "bash scripts/test.sh"
started=$SECONDS
test_result=failed
if timeout --kill-after=30 7200 chroot "$root" "${root_env[@]}" bash -c 'cd /root/vorn && exec bash scripts/test.sh' </dev/null >"$folder/test.log" 2>&1; then
  test_result=passed
fi
test_seconds=$((SECONDS - started))
stop_root_processes
say "bash scripts/test.sh: $test_result after $test_seconds s"
[ "$test_result" = passed ] || tail -n 30 "$folder/test.log" | sed 's/^/  /'

say "run.sh $run_result ($run_seconds s), test.sh $test_result ($test_seconds s); logs in $folder"
[ "$run_result" = passed ] && [ "$test_result" = passed ]
