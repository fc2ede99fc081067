#!/usr/bin/env bash
# Retakes the README's pictures, docs/window.png and docs/tray-menu.png, from the real program
# on the virtual desktop (Xvfb with trayer as the tray host). Run `make build` first.
#
#   take-screenshots.sh [OUT_DIR]     (default docs/; the test suite gives a folder of its own)
#
# The program runs in a private network namespace of its own: its ports cannot meet another
# copy's, and the window shows the made-up LAN address 192.168.1.50 instead of the address of
# the machine that took the pictures. Nothing leaves the namespace (the address sits on its
# loopback device), and the address probe sends nothing at all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
for program in zovan send_close_request; do
  [[ -x "$root/build/bin/$program" ]] || { echo "take-screenshots: no build/bin/$program; run make build" >&2; exit 1; }
done
export ZOVAN_ROOT="$root"
ZOVAN_SHOTS="$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)"
export ZOVAN_SHOTS
exec unshare --map-root-user --net sh -c '
  set -e
  ip link set lo up
  ip addr add 192.168.1.50/24 dev lo
  ip route add default dev lo src 192.168.1.50
  exec "$ZOVAN_ROOT/tests/support/virtual-desktop" run --tray -- \
    "${ZOVAN_PYTHON:-python3}" "$ZOVAN_ROOT/scripts/screenshots.py" "$ZOVAN_ROOT" "$ZOVAN_SHOTS"'
