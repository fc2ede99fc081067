"""The frame pipeline as a Pillow user writes it, timed stage by stage: the baseline our
encoder is measured against.

usage: pillow_pipeline.py REPEATS NAME WIDTH HEIGHT FILE.bgra [NAME WIDTH HEIGHT FILE ...]
       pillow_pipeline.py --serve WIDTH HEIGHT FILE.bgra
Prints one JSON object: {name: {stage: median milliseconds}} for the stages convert
(frombytes BGRX), resize (LANCZOS to half), jpeg (quality 35), base64 and total.
With --serve: prints "ready" once the frame is read, then for every line read from standard
input encodes the frame once and prints the milliseconds it took, so that another program can
time its own work in between.
"""
import base64
import io
import json
import statistics
import sys
import time

from PIL import Image


def one_frame(data, size):
    marks = [time.perf_counter()]
    image = Image.frombytes("RGB", size, data, "raw", "BGRX")
    marks.append(time.perf_counter())
    half = image.resize((size[0] // 2, size[1] // 2), Image.LANCZOS)
    marks.append(time.perf_counter())
    buffer = io.BytesIO()
    half.save(buffer, format="JPEG", quality=35)
    marks.append(time.perf_counter())
    base64.b64encode(buffer.getvalue()).decode("ascii")
    marks.append(time.perf_counter())
    return [(b - a) * 1000 for a, b in zip(marks, marks[1:])]


def serve(args):
    size, path = (int(args[0]), int(args[1])), args[2]
    with open(path, "rb") as f:
        data = f.read()
    one_frame(data, size)  # warm-up
    print("ready", flush=True)
    for _ in sys.stdin:
        print(f"{sum(one_frame(data, size)):.4f}", flush=True)


def main(args):
    if len(args) == 4 and args[0] == "--serve":
        serve(args[1:])
        return
    if len(args) < 5 or (len(args) - 1) % 4 != 0:
        sys.exit(__doc__)
    repeats = int(args[0])
    results = {}
    for i in range(1, len(args), 4):
        name, size, path = args[i], (int(args[i + 1]), int(args[i + 2])), args[i + 3]
        with open(path, "rb") as f:
            data = f.read()
        one_frame(data, size)  # warm-up
        runs = [one_frame(data, size) for _ in range(repeats)]
        stages = ["convert", "resize", "jpeg", "base64"]
        result = {s: statistics.median(r[k] for r in runs) for k, s in enumerate(stages)}
        result["total"] = statistics.median(sum(r) for r in runs)
        results[name] = result
    print(json.dumps(results))


if __name__ == "__main__":
    main(sys.argv[1:])
