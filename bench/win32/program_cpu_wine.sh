#!/usr/bin/env bash
# CPU time per frame of one or more builds of zovan.exe under Wine, on a still desktop and on one
# with a window repainted with new grain every 20 ms (build-win/bin/changing_window.exe), so that
# every frame differs from the one before (400x300 unless --changing lists sizes, such as
# "400x300 1920x1080" to set a small change beside one of the whole screen; --backdrop puts a
# still window of grain under them all, as a desktop with a wallpaper and text),
# taken in turns on one virtual desktop (one 1920x1080 monitor), so that a drift of the machine's
# speed reaches every build alike. Each run is bench/win32/program_cpu_wine.js against one build;
# the medians per build and desktop close it.
#
#   bench/win32/program_cpu_wine.sh [--seconds N] [--rounds N] [--changing "WxH..."] [--backdrop]
#                                    ZOVAN_EXE...
#
# Uses the fixed ports 5000 and 5555 in a network of its own where the system allows one, and a
# Wine prefix of its own ($ZOVAN_WINE_PREFIX, default ~/.cache/zovan-wine/bench-prefix).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds=10 rounds=3 sizes=400x300 backdrop=()
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --changing) sizes="$2"; shift 2 ;;
    --backdrop) backdrop=(--backdrop); shift ;;
    *) echo "program_cpu_wine: unknown option $1" >&2; exit 2 ;;
  esac
done
usage="usage: $0 [--seconds N] [--rounds N] [--changing \"WxH...\"] [--backdrop] ZOVAN_EXE..."
(($#)) || { echo "$usage" >&2; exit 2; }
export ZOVAN_WINE_PREFIX="${ZOVAN_WINE_PREFIX:-$HOME/.cache/zovan-wine/bench-prefix}"
# Makes the prefix with the test settings if it is missing.
"$root/tests/support/wine-run" --layout single --timeout 120 -- cmd.exe /c exit >/dev/null

if [[ -z "${ZOVAN_BENCH_INSIDE:-}" ]]; then
  isolate=()
  if command -v ip >/dev/null && unshare -n ip link set lo up 2>/dev/null; then
    isolate=(unshare -n bash -c 'ip link set lo up && exec "$0" "$@"')
  fi
  ZOVAN_BENCH_INSIDE=1 exec "${isolate[@]}" "$root/tests/support/virtual-desktop" run \
    --size 1920x1080 -- "$0" --seconds "$seconds" --rounds "$rounds" --changing "$sizes" \
    "${backdrop[@]}" "$@"
fi

export WINEPREFIX="$ZOVAN_WINE_PREFIX" ZOVAN_E2E_PLATFORM=wine WINEARCH=win64
export WINEDLLOVERRIDES="mscoree=;mshtml=" WINEDEBUG="${WINEDEBUG:--all}"
export ZOVAN_PROGRAM="$root/tests/support/wine-program"
results="$(mktemp)"
trap 'rm -f "$results"; wineserver -k 2>/dev/null || true' EXIT
if ((${#backdrop[@]})); then
  wine "$root/build-win/bin/changing_window.exe" still &
  sleep 3  # painted before the first run starts
fi
for ((round = 1; round <= rounds; round++)); do
  for exe in "$@"; do
    for changing in still $sizes; do
      painter=""
      if [[ "$changing" != still ]]; then
        wine "$root/build-win/bin/changing_window.exe" "$changing" &
        painter=$!
      fi
      line="$(ZOVAN_WINDOWS_PROGRAM="$(realpath "$exe")" node "$root/bench/win32/program_cpu_wine.js" \
        "$seconds")"
      if [[ -n "$painter" ]]; then
        kill "$painter" 2>/dev/null || true
        wait "$painter" 2>/dev/null || true
      fi
      desktop="$([[ "$changing" == still ]] && echo still || echo "changing $changing")"
      echo "round $round, $exe, $desktop desktop: $line"
      ms="$(sed -n 's/.*program CPU \([0-9.]*\) ms per frame.*/\1/p' <<<"$line")"
      fps="$(sed -n 's/^\([0-9.]*\) frames\/s.*/\1/p' <<<"$line")"
      share="$(sed -n 's/.* \([0-9]*\) % of frames changed.*/\1/p' <<<"$line")"
      echo "$exe $changing $ms $fps $share" >>"$results"
    done
  done
done
echo "medians (program CPU per frame; frames per second; frames unlike the one before):"
python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    exe, changing, ms, fps, share = line.split()
    runs.setdefault((exe, changing), []).append((float(ms), float(fps), float(share)))
for (exe, changing), values in runs.items():
    desk = "still" if changing == "still" else f"changing {changing}"
    print(f"  {exe}, {desk} desktop: {statistics.median(v[0] for v in values):.2f} ms, "
          f"{statistics.median(v[1] for v in values):.2f} frames/s, "
          f"{statistics.median(v[2] for v in values):.0f} % of frames changed ({len(values)} runs)")
PY
