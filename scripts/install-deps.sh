#!/usr/bin/env bash
# Installs what the build, the tests and `make run` need and is not there yet.
# Names that Debian 12 and 13 both have; apt runs through sudo when we are not root.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
updated=0
apt_update() {
  if ((updated)); then return; fi
  "${sudo[@]}" apt-get update -qq
  updated=1
}

installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

# Boost.URL came with Boost 1.81. Debian 13's default Boost (1.83) has it, under the unversioned
# names; Debian 12's default is 1.74, so there the release's 1.81 packages stand in for them.
boost_packages() {
  local unversioned=(libboost-dev libboost-json-dev libboost-url-dev)
  local bookworm=(libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev)
  if installed "${unversioned[@]}"; then echo "${unversioned[@]}"; return; fi
  if installed "${bookworm[@]}"; then echo "${bookworm[@]}"; return; fi
  # A fresh machine may have no package lists yet; without them every name looks unknown.
  apt-cache policy libboost-url-dev 2>/dev/null | grep -q 'Candidate: [0-9]' || apt_update >&2
  if apt-cache policy libboost-url-dev 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    echo "${unversioned[@]}"
  else
    echo "${bookworm[@]}"
  fi
}
read -ra boost <<<"$(boost_packages)"

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries
  "${boost[@]}"
  libjpeg-dev libturbojpeg0-dev libhwy-dev
  libx11-dev libxext-dev libxrandr-dev libxtst-dev libxkbcommon-dev libxdamage-dev libxfixes-dev
  qt6-base-dev fonts-noto-color-emoji
  # Nimbus Sans, which fontconfig gives for "Helvetica", the status window's font
  fonts-urw-base35
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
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
)

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian; only a missing `node` asks for Debian's.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The end-to-end tests speak to the server through the official client, pinned by the lockfile.
if [[ ! -d tests/e2e/node_modules ]] || [[ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
