"""Halves raw BGRA frames the way a Pillow user would, as the reference for our resize and
encoder.

usage: pillow_half.py WIDTH HEIGHT IN.bgra OUT.rgb [WIDTH HEIGHT IN OUT ...]
Each OUT gets the packed RGB bytes of Image.resize((w // 2, h // 2), Image.LANCZOS).
"""
import sys

from PIL import Image


def main(args):
    if len(args) % 4 != 0 or not args:
        sys.exit(__doc__)
    for i in range(0, len(args), 4):
        width, height = int(args[i]), int(args[i + 1])
        with open(args[i + 2], "rb") as f:
            data = f.read()
        image = Image.frombytes("RGB", (width, height), data, "raw", "BGRX")
        half = image.resize((width // 2, height // 2), Image.LANCZOS)
        with open(args[i + 3], "wb") as f:
            f.write(half.tobytes())


if __name__ == "__main__":
    main(sys.argv[1:])
