#!/usr/bin/python3
"""Draws assets/zovan_logo.ico: a phone with a "Z" on its screen, on the shell's dark blue.

Run with /usr/bin/python3 (it needs Pillow). Drawn large and scaled down, so the edges are
smooth at every size the .ico holds.
"""
import pathlib

from PIL import Image, ImageDraw

SCALE = 4
SIDE = 256 * SCALE
BACKGROUND = (15, 23, 42, 255)  # #0F172A, as the fallback tray image
ACCENT = (56, 189, 248, 255)  # #38BDF8
GREEN = (16, 185, 129, 255)  # the status line's #10b981
SIZES = [16, 24, 32, 48, 64, 128, 256]


def px(value):
    return int(value * SCALE)


def draw_logo():
    image = Image.new("RGBA", (SIDE, SIDE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, SIDE - 1, SIDE - 1), radius=px(52), fill=BACKGROUND)
    # The phone: an outlined body with a small speaker slot.
    draw.rounded_rectangle((px(72), px(28), px(184), px(228)), radius=px(22), outline=ACCENT,
                           width=px(14))
    draw.rounded_rectangle((px(112), px(46), px(144), px(54)), radius=px(4), fill=ACCENT)
    # The "Z" on its screen, as one filled outline so no font is needed.
    top, bottom, left, right, stroke = px(80), px(178), px(96), px(160), px(18)
    draw.polygon([(left, top), (right, top), (right, top + stroke), (left + stroke * 1.4, bottom - stroke),
                  (right, bottom - stroke), (right, bottom), (left, bottom), (left, bottom - stroke),
                  (right - stroke * 1.4, top + stroke), (left, top + stroke)], fill=ACCENT)
    # The listening light.
    draw.ellipse((px(194), px(20), px(236), px(62)), fill=GREEN, outline=BACKGROUND, width=px(6))
    return image.resize((256, 256), Image.LANCZOS)


def main():
    target = pathlib.Path(__file__).resolve().parent.parent / "assets" / "zovan_logo.ico"
    draw_logo().save(target, format="ICO", sizes=[(s, s) for s in SIZES])
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
