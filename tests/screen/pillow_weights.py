"""Pillow's fixed-point Lanczos weights for resizing one axis, as the reference for ours.

usage: pillow_weights.py IN_SIZE OUT_SIZE OUT.i32 [IN_SIZE OUT_SIZE OUT ...]
Each OUT gets OUT_SIZE * IN_SIZE native 32-bit integers, row p holding the weight of input p for
every output. Read from Pillow itself: 32-bit integer images are resampled with the same
coefficients, rounded by the same rule, so input p set to 1 << 22 (the fraction bits of its
8-bit resampler) and every other to 0 gives those weights exactly. One image row per input; a
height that does not change is not resampled.
"""
import sys

from PIL import Image


def main(args):
    if len(args) % 3 != 0 or not args:
        sys.exit(__doc__)
    for i in range(0, len(args), 3):
        in_size, out_size = int(args[i]), int(args[i + 1])
        impulses = Image.new("I", (in_size, in_size), 0)
        for p in range(in_size):
            impulses.putpixel((p, p), 1 << 22)
        weights = impulses.resize((out_size, in_size), Image.LANCZOS)
        with open(args[i + 2], "wb") as f:
            f.write(weights.tobytes("raw", "I"))


if __name__ == "__main__":
    main(sys.argv[1:])
