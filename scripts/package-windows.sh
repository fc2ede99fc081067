#!/usr/bin/env bash
# Builds the portable Windows package: dist/zovan-<version>-windows-x64.zip, holding zovan.exe,
# zovan_logo.ico and LEEME.txt (the Spanish read-me, with Windows line ends) at its top, which
# Explorer's "Extract all" puts in a folder named after the archive. Cross-builds first (scripts/build-windows.sh). The archive is the same bytes for the
# same sources: fixed times and modes, fixed order. Prints the archive's path.
#
#   scripts/package-windows.sh [--no-build] [--out DIR]   (DIR defaults to dist/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build=1 out="$root/dist"
while (($#)); do
  case "$1" in
    --no-build) build= ;;
    --out) out="$(realpath -m "$2")"; shift ;;
    *) echo "package-windows: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -z "$build" ]] || bash scripts/build-windows.sh >&2
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)"
[[ -n "$version" ]] || { echo "package-windows: no project version in build-win/" >&2; exit 1; }
name="zovan-$version-windows-x64"
mkdir -p "$out"
python3 - "$out/$name.zip" build-win/bin/zovan.exe assets/zovan_logo.ico \
  assets/LEEME.txt <<'PY'
import os
import sys
import zipfile

archive, exe, icon, readme = sys.argv[1:]
# Notepad before Windows 10 1903 reads UTF-8 only with its mark, and wants CR LF line ends.
readme_bytes = b"\xef\xbb\xbf" + open(readme, "rb").read().replace(b"\n", b"\r\n")
members = [("zovan.exe", open(exe, "rb").read()), ("zovan_logo.ico", open(icon, "rb").read()),
           ("LEEME.txt", readme_bytes)]
partial = archive + ".partial"
with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as out:
    for name, data in members:
        info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0  # MS-DOS attributes: nothing Unix-specific in the archive
        info.external_attr = 0x20  # "archive", a plain file
        out.writestr(info, data)
os.replace(partial, archive)
PY
echo "$out/$name.zip"
