#!/usr/bin/env bash
# Starts the program from assets/, where it finds zovan_logo.ico.
# Without a display (a server, CI, an ssh session) it runs on the test suite's virtual desktop
# instead, so the program can still be tried with the phone app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/assets"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "run.sh: DISPLAY is not set; running ZOVAN on a virtual desktop (Xvfb, 2 monitors of 1920x1080)" >&2
  exec "$root/tests/support/virtual-desktop" run --tray -- "$root/build/bin/zovan"
fi
exec "$root/build/bin/zovan"
