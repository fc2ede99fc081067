#!/usr/bin/env bash
# Starts the program from assets/, where it finds zovan_logo.ico.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/assets"
exec "$root/build/bin/zovan"
