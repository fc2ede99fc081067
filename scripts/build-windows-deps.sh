#!/usr/bin/env bash
# Builds the Windows (mingw-w64) static libraries that Debian does not package for mingw:
# libjpeg-turbo, Highway, Google Benchmark and Boost (JSON and URL compiled, Beast and Asio
# headers), from Debian's own source packages, with cmake/mingw-w64-x86_64.cmake.
#
#   scripts/build-windows-deps.sh            build what is missing, print the prefix
#
# Sources and builds live in a cache outside the tree ($ZOVAN_WIN_DEPS, default
# ~/.cache/zovan-win-deps); the libraries are installed into its prefix-3/ (what their own
# install puts there, nothing more), which the windows-cross preset reads. A second run with the
# same sources and toolchain does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ZOVAN_WIN_DEPS:-$HOME/.cache/zovan-win-deps}"
prefix="$cache/prefix-3"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs="${ZOVAN_JOBS:-6}"

# apt-get source needs deb-src entries. They are made from the deb entries of this release, so
# they point at the mirror the machine already uses, and kept with their package lists in this
# tree's Windows build folder: apt reads and writes there (these options), never the machine's
# own sources or lists.
apt_dir="$root/build-win/deps-apt"
apt=(-o Dir::Etc::sourcelist="$apt_dir/sources.list" -o Dir::Etc::sourceparts="$apt_dir/sources.list.d"
     -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")

write_deb_src() {
  local codename; codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  local list parts
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  local entries=""
  for f in "$parts"*.sources; do
    [[ -f "$f" ]] || continue
    entries+="$(awk -v rel="$codename" '
      BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:([^\n]*[ \t])?deb([ \t]|\n|$)/ && $0 ~ "(^|\n)Suites:[^\n]*" rel {
        sub(/Types:[^\n]*/, "Types: deb-src"); print
      }
    ' "$f")"$'\n'
  done
  for f in "$list" "$parts"*.list; do
    [[ -f "$f" ]] || continue
    while read -r type rest; do
      [[ "$type" == deb && "$rest" == *" $codename"* ]] || continue
      entries+="$(printf 'deb-src %s\n' "$rest")"$'\n'
    done <"$f"
  done
  [[ -n "${entries//[[:space:]]/}" ]] || { echo "build-windows-deps: no deb entry for $codename to copy" >&2; exit 1; }
  rm -rf "$apt_dir/sources.list.d" && mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache"
  : >"$apt_dir/sources.list"
  printf '%s' "$entries" | grep '^deb-src ' >"$apt_dir/sources.list" || true
  printf '%s' "$entries" | awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:/' \
    >"$apt_dir/sources.list.d/deb-src.sources"
}

update_lists() {
  apt-get "${apt[@]}" update -qq >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
}

ensure_deb_src() {
  if [[ ! -f "$apt_dir/sources.list" ]]; then write_deb_src; fi
  if ! compgen -G "$apt_dir/lists/*Sources*" >/dev/null; then update_lists; fi
}

# Fetches and unpacks one source package into $cache/src, once per version; prints its folder.
# The version is the release's newest unless given. Lists of an older day may name a version the
# mirror has dropped since: then they are renewed and the fetch tried once more.
fetch_source() {
  local package="$1" version="${2:-}" dir
  if ! dir="$(unpack_source "$package" "$version")"; then
    update_lists
    dir="$(unpack_source "$package" "$version")" || exit 1
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

unpack_source() {
  local package="$1" version="$2" dir
  [[ -n "$version" ]] || version="$(apt-cache "${apt[@]}" showsrc "$package" | awk '/^Version:/ { print $2; exit }')"
  [[ -n "$version" ]] || { echo "build-windows-deps: no source package $package" >&2; return 1; }
  dir="$cache/src/$package-$version"
  if [[ ! -f "$dir/.unpacked" ]]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt[@]}" source -qq "$package=$version" >fetch.log 2>&1) ||
      { cat "$dir/fetch.log" >&2; return 1; }
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# Configures, builds and installs one CMake project with the cross toolchain.
build_cmake() {
  local name="$1" src="$2"; shift 2
  local build="$cache/build/$name"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$cache/$name-configure.log" 2>&1 || { cat "$cache/$name-configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >"$cache/$name-build.log" 2>&1 ||
    { tail -50 "$cache/$name-build.log" >&2; exit 1; }
  cmake --install "$build" >"$cache/$name-install.log" 2>&1 ||
    { cat "$cache/$name-install.log" >&2; exit 1; }
}

mkdir -p "$cache/src" "$cache/build"
# Two builds (a developer's and a test's) may ask at once; the second waits and finds it done.
exec 9>"$cache/.lock"
flock 9
command -v dpkg-source >/dev/null ||
  { echo "build-windows-deps: dpkg-source not found (dpkg-dev; scripts/install-deps.sh installs it)" >&2; exit 1; }
ensure_deb_src

# The Boost of the Linux build (the source package of the installed Boost.URL headers), so that
# both programs are built against the same one.
boost_source() {
  dpkg-query -W -f='${db:Status-Abbrev} ${source:Package} ${source:Version}\n' 'libboost-url1.*-dev' \
    2>/dev/null | awk '$1 == "ii" { print $2, $3 }' | sort -V | tail -n1
}
read -r boost_package boost_version <<<"$(boost_source)" || true
[[ -n "${boost_package:-}" ]] ||
  { echo "build-windows-deps: Boost.URL's headers are not installed (scripts/install-deps.sh)" >&2; exit 1; }

jpeg_src="$(fetch_source libjpeg-turbo)"
hwy_src="$(fetch_source highway)"
bench_src="$(fetch_source benchmark)"
boost_src="$(fetch_source "$boost_package" "$boost_version")"
wanted="$(basename "$jpeg_src") $(basename "$hwy_src") $(basename "$bench_src") $(basename "$boost_src") $(sha256sum "$toolchain" "$0" | awk '{print $1}' | tr '\n' ' ')"
if [[ -f "$prefix/.built" && "$(cat "$prefix/.built")" == "$wanted" ]]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$prefix"
# libjpeg-turbo resolves a relative libdir against the working directory; the others want one
# relative to the prefix (Highway writes it into its .pc files).
build_cmake libjpeg-turbo "$jpeg_src" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF -DREQUIRE_SIMD=ON
build_cmake highway "$hwy_src" -DCMAKE_INSTALL_LIBDIR=lib \
  -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=ON -DBUILD_TESTING=OFF \
  -DHWY_ENABLE_INSTALL=ON -DHWY_FORCE_STATIC_LIBS=ON
# Its version normally comes from git; Debian's rules pass the upstream one the same way.
build_cmake benchmark "$bench_src" -DCMAKE_INSTALL_LIBDIR=lib -DGIT_VERSION="${bench_src##*-}" \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
  -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF
# Boost's own CMake build, limited to what the program uses and what that needs: JSON and URL
# compiled (Boost 1.83 ships URL only that way), the headers of these and of Beast and Asio.
build_cmake boost "$boost_src" -DBOOST_INCLUDE_LIBRARIES="json;url;beast;asio" \
  -DBOOST_INSTALL_LAYOUT=system -DBUILD_TESTING=OFF
echo "$wanted" >"$prefix/.built"
echo "$prefix"
