#!/usr/bin/env bash
# The viewer under a long stream: t4host shows vxdevice's 1920x1080 pattern at 30 fps over TCP and
# multicast, with the fragment faults on, and its resident memory is printed every INTERVAL seconds.
# Runs in a network namespace of its own. Not a test: read the figures.
# Usage: bench/viewer/soak.sh [SECONDS (600)] [INTERVAL (30)]   (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${VX_SOAK_NETNS:-}" ]; then
  VX_SOAK_NETNS=1 exec unshare -n "$0" "$@"
fi
seconds="${1:-600}"
interval="${2:-30}"
ip link set lo up
ip route add 224.0.0.0/4 dev lo

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export VX_REGISTRY="$scratch/registry.reg" QT_QPA_PLATFORM=offscreen
build/bin/t4host --register build/lib/libT4.so
build/bin/vxdevice --ftp-port 0 --image-port 10001 \
  --pattern 1920x1080 --fps 30 --transport both \
  --fault drop-fragments --fault shuffle-fragments --fault duplicate-fragments --fault interleave-frames &
pids+=($!)
build/bin/t4host --param DebugMode=1 --size 960x540 &
host=$!
pids+=("$host")

echo "seconds rss_kib"
for ((elapsed = 0; elapsed <= seconds; elapsed += interval)); do
  [ "$elapsed" -gt 0 ] && sleep "$interval"
  kill -0 "$host" || { echo "t4host ended" >&2; exit 1; }
  echo "$elapsed $(awk '/^VmRSS/ {print $2}' "/proc/$host/status")"
done
