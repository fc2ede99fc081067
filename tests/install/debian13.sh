#!/usr/bin/env bash
# The tree on Debian 13 (trixie), as a user there would have it, in roots made with mmdebstrap:
#
#  1. a build root, with only `make` added to a fresh system: `make test` there installs the test
#     set, builds (the Windows cross build too), and runs the Linux suite (the sanitizer and Wine
#     runs stay on this machine), then `make package` builds the .deb;
#  2. a second, clean root: `apt-get install ./zovan_<version>_amd64.deb` with nothing else, then
#     the installed program, started from its menu entry on a virtual desktop, must stream to a
#     phone's client and show its icon (installed_program.test.js).
#
#   tests/install/debian13.sh [WORK_DIR]      (default build/debian13)
#
# Both roots live in WORK_DIR, under the build tree. The build root is kept and reused by the
# next run (its packages and its build trees), as is a tarball of the clean root; the root the
# .deb goes into is made from that tarball for each run and removed by it, whatever the outcome.
# Every command inside a root runs through in-root, whose namespaces leave no mount or process
# behind. Only the package installs reach the network (the Debian mirror); the builds and tests
# run offline, on a loopback of their own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="$(cd "$here/../.." && pwd)"
work="${1:-$tree/build/debian13}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

suite=trixie
mirror="${ZOVAN_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
security="${ZOVAN_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}"
sources=("deb $mirror $suite main" "deb $mirror $suite-updates main"
         "deb $security $suite-security main")
export CMAKE_BUILD_PARALLEL_LEVEL="${ZOVAN_JOBS:-6}" ZOVAN_JOBS="${ZOVAN_JOBS:-6}"
export CI="${CI:-}"
in_root="$here/in-root"

build_root="$work/build-root"
clean_tar="$work/clean-root.tar"
install_root=""
step() { echo "debian13: $*"; }

cleanup() {
  local status=$?
  rm -rf "$work/build-root.new" "$work/clean-root-new.tar"
  if [[ -n "$install_root" ]]; then rm -rf "$install_root"; fi
  exit "$status"
}
trap cleanup EXIT
# Ended by a signal, the run still goes through cleanup.
trap 'exit 143' TERM INT HUP
# One run at a time per work folder; a root left by a run that was killed outright goes now.
exec 9>"$work/.lock"
flock 9
rm -rf "$work"/install-root.*

# A fresh Debian 13 (mmdebstrap's default: the required and important packages) plus make, which
# the README's first command needs.
if [[ ! -f "$build_root/.zovan-root" ]]; then
  step "making the build root"
  rm -rf "$build_root" "$work/build-root.new"
  mmdebstrap --quiet --include=make "$suite" "$work/build-root.new" "${sources[@]}"
  touch "$work/build-root.new/.zovan-root"
  mv "$work/build-root.new" "$build_root"
fi

# The tree as it is here (tracked and new files, not ignored ones), over the last run's copy; its
# build folders stay, so the build there is incremental. The end-to-end tests' modules come from
# here too rather than from the npm registry.
step "copying the tree into the build root"
src="$build_root/src"
mkdir -p "$src"
find "$src" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
(cd "$tree" && git ls-files -z --cached --others --exclude-standard |
   while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
   tar --null -T - -cf -) | tar -C "$src" -xf -
if [[ -d "$tree/tests/e2e/node_modules" ]]; then
  cp -a "$tree/tests/e2e/node_modules" "$src/tests/e2e/"
fi

step "installing the test set in the build root"
"$in_root" "$build_root" -- bash /src/scripts/install-deps.sh test
step "building the Windows libraries in the build root"
"$in_root" "$build_root" -- bash /src/scripts/build-windows-deps.sh >/dev/null

# DISPLAY unset, as CI has it. The sanitizer runs and the Wine runs stay on this machine: Debian
# 13's Wine 10 does not see the virtual desktop's monitors where the Windows tests lay them out
# (a second monitor left of the primary comes out at x = 0, and its frames show the first).
step "make test in the build root"
"$in_root" --offline "$build_root" -- make -C /src test SANITIZERS= CTEST_ARGS="-E ^wine_"
step "make package in the build root"
"$in_root" --offline "$build_root" -- make -C /src package
debs=("$src"/build-package/zovan_*_amd64.deb)
((${#debs[@]} == 1)) && [[ -f "${debs[0]}" ]] ||
  { echo "debian13: make package left no single .deb in build-package/" >&2; exit 1; }

# The clean root: Debian 13 with nothing beyond what every system has (mmdebstrap's apt
# variant), so the package's own dependencies must bring everything the program needs.
if [[ ! -f "$clean_tar" ]]; then
  step "making the clean root"
  mmdebstrap --quiet --variant=apt "$suite" "$work/clean-root-new.tar" "${sources[@]}"
  mv "$work/clean-root-new.tar" "$clean_tar"
fi
install_root="$(mktemp -d "$work/install-root.XXXXXX")"
tar -C "$install_root" -xf "$clean_tar"
deb_name="$(basename "${debs[0]}")"
cp "${debs[0]}" "$install_root/root/"

step "installing $deb_name into the clean root"
"$in_root" "$install_root" -- sh -c "apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /root/$deb_name"
missing="$("$in_root" "$install_root" -- sh -c 'ldd /usr/bin/zovan | grep "not found" || true')"
[[ -z "$missing" ]] || { echo "debian13: the installed program lacks libraries: $missing" >&2; exit 1; }

# Then the test's own tools: the virtual desktop, xwininfo and xprop, and Node.js for the client.
step "installing the check's tools into the clean root"
"$in_root" "$install_root" -- sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends xvfb x11-xserver-utils dbus-daemon x11-utils nodejs"
mkdir -p "$install_root/check/tests"
cp -a "$tree/tests/support" "$tree/tests/install" "$install_root/check/tests/"
mkdir -p "$install_root/check/tests/e2e"
cp -a "$tree/tests/e2e/support" "$tree/tests/e2e/node_modules" "$install_root/check/tests/e2e/"

step "starting the installed program from its menu entry"
"$in_root" --offline "$install_root" -- /check/tests/support/virtual-desktop run -- \
  node --test /check/tests/install/installed_program.test.js
step "passed"
