#!/usr/bin/env bash
# Installs what is missing for one use of the tree, with apt-get (through sudo when we are not
# root). Package names are ones that Debian 12 and 13 both have.
#
#   scripts/install-deps.sh run      building and running the program (make run)
#   scripts/install-deps.sh package  ... and making the .deb (make package)
#   scripts/install-deps.sh test     ... and the tests, the benchmarks and the Windows build
#                                    (make build, make test); the default
#   scripts/install-deps.sh --list SET   print the set's packages, install nothing
#
# Each set is a list of blocks, one per purpose; a block joins its set with `set+=( ... )`.
set -euo pipefail
cd "$(dirname "$0")/.."

list=0
if [[ "${1:-}" == --list ]]; then list=1; shift; fi
use="${1:-test}"
case "$use" in
  run | package | test) ;;
  *) echo "install-deps: unknown set '$use'; use run, package or test" >&2; exit 2 ;;
esac

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
updated=0
apt_update() {
  if ((updated)); then return; fi
  "${sudo[@]}" apt-get update -qq
  updated=1
}

# Boost.URL came with Boost 1.81. Debian 13's default Boost (1.83) has it, under the unversioned
# names; Debian 12's default is 1.74, so there the release's 1.81 packages stand in for them.
choose_boost() {
  local unversioned=(libboost-dev libboost-json-dev libboost-url-dev)
  local bookworm=(libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev)
  boost=("${unversioned[@]}")
  if installed "${unversioned[@]}"; then return; fi
  if installed "${bookworm[@]}"; then boost=("${bookworm[@]}"); return; fi
  # A fresh machine may have no package lists yet; without them every name looks unknown.
  # (--list changes nothing, so it takes the lists as they are.)
  ((list)) || has_candidate libboost-url-dev || apt_update
  has_candidate libboost-url-dev || boost=("${bookworm[@]}")
}

# (Output compared whole: with pipefail, `| grep -q` can fail on the writer's SIGPIPE.)
has_candidate() {
  [[ "$(apt-cache policy "$1" 2>/dev/null)" == *"Candidate: "[0-9]* ]]
}

installed() {
  local p
  for p in "$@"; do
    [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" == "install ok installed" ]] || return 1
  done
}

# ---- run: what building and running the program needs ----
run=(
  # compiler and build tools
  g++ cmake ninja-build pkg-config
)
choose_boost
run+=(
  # libraries
  "${boost[@]}"
  libjpeg-dev libturbojpeg0-dev libhwy-dev
  libx11-dev libxext-dev libxrandr-dev libxtst-dev libxkbcommon-dev libxdamage-dev libxfixes-dev
  qt6-base-dev
)
run+=(
  # the window's emoji, and Nimbus Sans, which fontconfig gives for "Helvetica", its font
  fonts-noto-color-emoji fonts-urw-base35
)
run+=(
  # Wayland sessions: the client library's headers and wayland-scanner, the stable protocols
  # (xdg-output for monitor positions, xdg-shell for the tests' window), and Qt's Wayland
  # platform for the window
  libwayland-dev wayland-protocols qt6-wayland
)
if [[ -z "${DISPLAY:-}" ]]; then
  # Without a display `make run` starts the program on a virtual desktop (scripts/run.sh).
  run+=(xvfb x11-xserver-utils dbus-daemon trayer)
fi

# ---- package: making the .deb ----
package=("${run[@]}")
package+=(
  # the menu icons, cut from zovan_logo.ico at build time
  icoutils
  # dpkg-shlibdeps works out the package's dependencies; CPack finds the binaries with file
  dpkg-dev file
)

# ---- test: the tests, the benchmarks and the Windows build ----
test=("${package[@]}")
test+=(
  # unit tests, benchmarks, and the fuzz targets (clang with its sanitizer and libFuzzer runtime)
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
)
test+=(
  # the virtual desktop, its tray and session bus, and the X tools the tests drive it with
  xvfb x11-xserver-utils x11-xkb-utils xdotool x11-apps trayer dbus-daemon
  # the desktop shell test: xwininfo and xprop, and ImageMagick's import for screenshots
  x11-utils imagemagick
  # the install test checks the menu entry with desktop-file-validate
  desktop-file-utils
  # private network namespaces for the address probe test (unshare is in util-linux)
  iproute2 util-linux
  python3 python3-pil
)
test+=(
  # the Windows build (cross compiler, nasm and dpkg-dev for scripts/build-windows-deps.sh)
  # and its tests under Wine
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nasm dpkg-dev wine wine64
)
test+=(
  # the frame pipeline chart (bench/plot_frame_pipeline.py, docs/performance.md)
  python3-matplotlib
)
test+=(
  # the Wayland tests: a headless sway with two outputs, which they start themselves
  sway
)

declare -n wanted="$use"
if ((list)); then
  printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++'
  exit 0
fi
missing=()
for p in $(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++'); do
  installed "$p" || missing+=("$p")
done
e2e_modules_stale() {
  [[ ! -d tests/e2e/node_modules ]] || [[ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]]
}
if [[ "$use" == test ]]; then
  # Node.js may come from elsewhere than Debian; only a missing `node` asks for Debian's, and
  # npm only when the end-to-end tests' modules are still to be fetched.
  command -v node >/dev/null || missing+=(nodejs)
  if e2e_modules_stale && ! command -v npm >/dev/null; then missing+=(npm); fi
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The end-to-end tests speak to the server through the official client, pinned by the lockfile.
if [[ "$use" == test ]] && e2e_modules_stale; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
