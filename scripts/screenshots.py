#!/usr/bin/python3
"""Takes the README's pictures on the DISPLAY it is given (see take-screenshots.sh, which gives it
a virtual desktop with a tray host): the program's window, then its tray menu opened over the
tray, then quits the program through that menu as a user would.

    screenshots.py ROOT [OUT_DIR]    writes window.png and tray-menu.png to OUT_DIR (ROOT/docs)
"""
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(__file__, "../.."))
sys.path.insert(0, os.path.join(ROOT, "tests", "shell"))

from tray_driver import (close_window, geometry, is_viewable, main_window, run,  # noqa: E402
                         tray_icons, wait_for, window_tree)

BIN = os.path.join(ROOT, "build", "bin")
DOCS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(ROOT, "docs")
STATUS_GREEN = (0x10, 0xB9, 0x81)
MARGIN = 16  # pixels of desktop kept around the tray and its menu


def start_program(log):
    # From assets/, as `make run` starts it, so the window and tray use zovan_logo.ico.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    return subprocess.Popen([os.path.join(BIN, "zovan")], cwd=os.path.join(ROOT, "assets"),
                            env=env, stdout=log, stderr=subprocess.STDOUT)


def painted(window):
    # Qt maps the window before it has drawn its labels; the status line's green says it has.
    path = os.path.join(DOCS, "window.png")
    run("import", "-window", str(window), path)
    image = Image.open(path).convert("RGB")
    green = sum(1 for p in image.getdata() if all(abs(a - b) <= 12 for a, b in zip(p, STATUS_GREEN)))
    return green > 40


def open_tray_menu():
    """Right-clicks the only tray icon; returns (icon geometry, menu geometry)."""
    icon = wait_for("one tray icon", lambda: tray_icons() if len(tray_icons()) == 1 else None)[0]
    known = {wid for _, wid, _, _ in window_tree() if is_viewable(wid)}
    icon_box = geometry(icon)
    x, y, w, h, _ = icon_box
    # Clicked on its lowest row, so the menu that opens at the pointer leaves the icon in sight.
    run("xdotool", "mousemove", str(x + w // 2), str(y + h - 1), "click", "3")

    def menu():
        for _, wid, _, klass in window_tree():
            if wid not in known and klass.startswith('"zovan"') and is_viewable(wid):
                return wid
        return None

    return icon_box, geometry(wait_for("the tray menu", menu))


def item_centre(menu_box, index):
    mx, my, mw, mh, _ = menu_box
    return mx + mw // 2, my + mh * (2 * index + 1) // 4  # two items of equal height


def shoot_region(boxes, path):
    left = max(0, min(b[0] for b in boxes) - MARGIN)
    top = max(0, min(b[1] for b in boxes) - MARGIN)
    right = max(b[0] + b[2] for b in boxes) + MARGIN
    bottom = max(b[1] + b[3] for b in boxes) + MARGIN
    screen_width = int(run("xdotool", "getdisplaygeometry").split()[0])
    right = min(right, screen_width)
    crop = f"{right - left}x{bottom - top}+{left}+{top}"
    run("import", "-window", "root", "-crop", crop, "+repage", path)


def main():
    os.makedirs(DOCS, exist_ok=True)
    # The program's output, kept for a look when something goes wrong.
    with tempfile.NamedTemporaryFile(prefix="zovan-screenshots-", suffix=".log",
                                     delete=False) as log:
        print(f"program output: {log.name}")
        program = start_program(log)
        try:
            window = wait_for("the ZOVAN window", main_window, timeout=20)
            wait_for("the window to be drawn", lambda: painted(window))
            close_window(BIN, window)
            wait_for("the window to be withdrawn", lambda: not is_viewable(window))
            icon_box, menu_box = open_tray_menu()
            # Rest the pointer on the first item, lit as a user sees it before clicking.
            run("xdotool", "mousemove", *map(str, item_centre(menu_box, 0)))
            time.sleep(0.3)
            shoot_region([icon_box, menu_box], os.path.join(DOCS, "tray-menu.png"))
            run("xdotool", "mousemove", *map(str, item_centre(menu_box, 1)))
            time.sleep(0.1)
            run("xdotool", "click", "1")
            status = program.wait(timeout=10)
            if status != 0:
                raise AssertionError(f"the quit item ended the program with status {status}")
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
    os.remove(log.name)
    with Image.open(os.path.join(DOCS, "window.png")) as shot:
        if shot.size != (350, 250):
            raise AssertionError(f"the window was shot at {shot.size}, not 350x250")
    print(f"wrote window.png and tray-menu.png in {DOCS}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
