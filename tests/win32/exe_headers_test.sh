#!/usr/bin/env bash
# What the headers and resources of the shipped zovan.exe promise a Windows user.
#
#   exe_headers_test.sh ZOVAN_EXE VERSION
set -euo pipefail
exe="$1" version="$2"
headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
resources="$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>&1 | grep -v "^  *0x" || true)"
# The manifest is kept as its own bytes.
manifest="$(python3 -c '
import re, sys
data = open(sys.argv[1], "rb").read()
found = re.findall(rb"<\?xml.*?</assembly>", data, re.S)
print("\n".join(m.decode(errors="replace").replace("\0", "") for m in found))' "$exe")"
status=0
fail() {
  echo "exe_headers_test: $exe: $*" >&2
  status=1
}

# A windowed program: no console window opens beside it from Explorer or a shortcut.
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" ||
  fail "not a windowed (GUI subsystem) program: $(grep '^Subsystem' <<<"$headers")"

# Lean and reproducible: no debug sections, no symbols, no link time.
sections="$(x86_64-w64-mingw32-objdump -h "$exe")"
grep -q '\.debug' <<<"$sections" && fail "carries debug sections: $(grep -o '\.debug[a-z_]*' <<<"$sections" | tr '\n' ' ')"
grep -q 'symbols stripped' <<<"$headers" || fail "carries a symbol table"
grep -Eq '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970$' <<<"$headers" ||
  fail "carries a link time: $(grep '^Time/Date' <<<"$headers")"

# Its own icon, the first icon group, which Explorer shows.
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "no icon among its resources"

# A version block with the project's version, which Task Manager and the firewall show.
IFS=. read -r major minor patch <<<"$version"
grep -Eq "^ FILEVERSION $major, $minor, $patch, 0$" <<<"$resources" ||
  fail "no FILEVERSION $version: $(grep FILEVERSION <<<"$resources")"
for value in "ProductName\", \"ZOVAN\"" "FileVersion\", \"$version\"" \
  "ProductVersion\", \"$version\"" "FileDescription\", \"ZOVAN Servidor\"" \
  "OriginalFilename\", \"zovan.exe\""; do
  grep -qF "VALUE \"$value" <<<"$resources" || fail "no version value $value"
done

# One manifest: the user's own rights, Windows 10 and 11, and no DPI awareness of its own.
[[ "$(grep -c "<assembly xmlns" <<<"$manifest")" == 1 ]] || fail "not exactly one manifest"
grep -q 'level="asInvoker"' <<<"$manifest" || fail "the manifest asks for more than asInvoker"
grep -q 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' <<<"$manifest" ||
  fail "the manifest does not name Windows 10 and 11"
grep -qi 'dpiAware' <<<"$manifest" && fail "the manifest declares a DPI awareness"

exit "$status"
