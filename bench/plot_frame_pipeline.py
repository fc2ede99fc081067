#!/usr/bin/python3
"""Draws the frame pipeline's cost per stage against the Pillow baseline, from the summary table
that frame_pipeline_bench prints at the end of its run.

    ./build/bin/frame_pipeline_bench | tee /tmp/frame-pipeline.txt
    python3 bench/plot_frame_pipeline.py /tmp/frame-pipeline.txt /tmp/frame-pipeline.png

Reads "-" as standard input. Needs matplotlib (Debian's python3-matplotlib).
"""
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ANSI = re.compile(r"\x1b\[[0-9;]*m")
# "1920x1080 desktop  memcpy mcpy_cold resize jpeg base64 total tot_cold |
#  pil_conv pil_rsz pil_total | ratios"
ROW = re.compile(r"^(\d+x\d+ \w+)\s+" + r"\s+".join([r"([\d.]+)"] * 7) + r"\s+\|\s+" +
                 r"\s+".join([r"([\d.]+)"] * 3) + r"\s+\|")


def read_summary(text):
    """{frame name: {stage: ms}} from the rows of the summary table."""
    rows = {}
    for line in ANSI.sub("", text).splitlines():
        match = ROW.match(line.strip())
        if not match:
            continue
        name = match.group(1)
        memcpy, _, resize, jpeg, b64, total, _, pil_conv, pil_resize, pil_total = map(
            float, match.groups()[1:])
        rows[name] = {
            "memcpy": memcpy, "resize": resize, "jpeg": jpeg, "base64": b64, "total": total,
            "pil_convert": pil_conv, "pil_resize": pil_resize, "pil_total": pil_total,
        }
    if not rows:
        raise SystemExit("no summary rows found: is this frame_pipeline_bench's output?")
    if any(r["pil_total"] == 0 for r in rows.values()):
        raise SystemExit("the Pillow columns are empty: run the benchmark with the baseline")
    return rows


COLOURS = {"convert": "#94a3b8", "resize": "#0ea5e9", "jpeg": "#10b981", "base64": "#f59e0b"}


def stacked(axis, y, parts, height):
    left = 0.0
    for label, width in parts:
        axis.barh(y, width, height, left=left, color=COLOURS[label.split()[0]], edgecolor="white",
                  linewidth=0.5)
        left += width
    return left


def draw(rows, path):
    names = list(rows)
    figure, (both, ours) = plt.subplots(2, 1, figsize=(9, 8.5),
                                        gridspec_kw={"height_ratios": [3, 2]})
    for i, name in enumerate(names):
        r = rows[name]
        pil_rest = max(0.0, r["pil_total"] - r["pil_convert"] - r["pil_resize"])
        end = stacked(both, i - 0.2, [("convert", r["pil_convert"]), ("resize", r["pil_resize"]),
                                      ("jpeg + base64", pil_rest)], 0.38)
        both.text(end, i - 0.2, f" Pillow {r['pil_total']:.1f} ms", va="center", fontsize=8)
        ours_parts = [("resize", r["resize"]), ("jpeg", r["jpeg"]), ("base64", r["base64"])]
        end = stacked(both, i + 0.2, ours_parts, 0.38)
        both.text(end, i + 0.2, f" ours {r['total']:.2f} ms, "
                  f"{r['pil_total'] / r['total']:.1f} times faster", va="center", fontsize=8)
        stacked(ours, i, ours_parts, 0.6)
        ours.plot([r["memcpy"]] * 2, [i - 0.35, i + 0.35], color="black", linewidth=1.5)
        ours.text(max(r["resize"] + r["jpeg"] + r["base64"], r["total"]), i,
                  f" {r['total']:.2f} ms", va="center", fontsize=8)
    for axis in (both, ours):
        axis.set_yticks(range(len(names)), names)
        axis.invert_yaxis()
        axis.set_xlabel("milliseconds per frame (median)")
        axis.grid(axis="x", alpha=0.3)
    both.set_xlim(0, max(r["pil_total"] for r in rows.values()) * 1.3)
    ours.set_xlim(0, max(r["resize"] + r["jpeg"] + r["base64"] for r in rows.values()) * 1.25)
    both.set_title("One frame, captured pixels to base64 text: Pillow against ours", fontsize=11)
    ours.set_title("Ours alone, by stage; the black line is one memcpy of the frame", fontsize=11)
    handles = [plt.Rectangle((0, 0), 1, 1, color=c) for c in COLOURS.values()]
    labels = ["convert (Pillow frombytes)", "resize (ours: with the YCbCr 4:2:0 conversion)",
              "jpeg, quality 35 (Pillow: with base64)", "base64"]
    figure.legend(handles, labels, loc="lower center", ncol=2, fontsize=8, frameon=False)
    figure.tight_layout(rect=(0, 0.06, 1, 1))
    figure.savefig(path, dpi=100)


def main(args):
    if len(args) != 2:
        raise SystemExit(__doc__)
    text = sys.stdin.read() if args[0] == "-" else open(args[0], encoding="utf-8").read()
    draw(read_summary(text), args[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
