#!/usr/bin/env bash
# Installs what the build, the tests and `make run` need and is not there yet.
# Debian 12 package names; apt runs through sudo when we are not root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libhwy-dev
  libx11-dev libxext-dev libxrandr-dev libxtst-dev libxkbcommon-dev libxdamage-dev libxfixes-dev
  qt6-base-dev fonts-noto-color-emoji
  # Nimbus Sans, which fontconfig gives for "Helvetica", the status window's font
  fonts-urw-base35
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb x11-xserver-utils x11-xkb-utils xdotool x11-apps trayer
  # the virtual desktop's session bus
  dbus-daemon
  # the desktop shell test: xwininfo and xprop, and ImageMagick's import for screenshots
  x11-utils imagemagick
  # private network namespaces for the address probe test (unshare is in util-linux)
  iproute2 util-linux
  python3 python3-pil
  # the Windows build (cross compiler, nasm and dpkg-dev for scripts/build-windows-deps.sh)
  # and its tests under Wine
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nasm dpkg-dev wine wine64

  # the frame pipeline chart (bench/plot_frame_pipeline.py, docs/performance.md)
  python3-matplotlib

  # Wayland sessions. Run set: the client library (capture and input on wlroots desktops) and
  # Qt's Wayland platform for the window. Build set: its headers and wayland-scanner, and the
  # stable protocols (xdg-output for monitor positions, xdg-shell for the tests' window).
  # Test set: a headless sway with two outputs, which the tests start themselves.
  libwayland-client0 qt6-wayland
  libwayland-dev wayland-protocols
  sway
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js may come from elsewhere than Debian; only a missing `node` asks for Debian's.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The end-to-end tests speak to the server through the official client, pinned by the lockfile.
if [[ ! -d tests/e2e/node_modules ]] || [[ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
