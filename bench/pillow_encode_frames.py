"""Encodes one raw BGRA frame N times as a Pillow user would: the whole-command twin of
encode_frames.

usage: pillow_encode_frames.py WIDTH HEIGHT FRAME.bgra REPEATS
"""
import base64
import io
import sys

from PIL import Image


def main(args):
    if len(args) != 4:
        sys.exit(__doc__)
    size = (int(args[0]), int(args[1]))
    with open(args[2], "rb") as f:
        data = f.read()
    text = ""
    for _ in range(int(args[3])):
        image = Image.frombytes("RGB", size, data, "raw", "BGRX")
        half = image.resize((size[0] // 2, size[1] // 2), Image.LANCZOS)
        buffer = io.BytesIO()
        half.save(buffer, format="JPEG", quality=35)
        text = base64.b64encode(buffer.getvalue()).decode("ascii")
    print(len(text))


if __name__ == "__main__":
    main(sys.argv[1:])
