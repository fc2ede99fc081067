#!/usr/bin/python3
"""Drives the ZOVAN window and its tray icon on an X display from outside, as a user would.

Needs DISPLAY (a virtual desktop, with `--tray` for a tray host), xwininfo, xdotool, and the
send_close_request helper built beside the tests. As a module it gives the pieces; as a command
it hides the window of a running ZOVAN process and chooses a tray item:

    tray_driver.py --bin-dir DIR quit      close the window, then "Cerrar ZOVAN por completo"
    tray_driver.py --bin-dir DIR restore   close the window, then "Despertar a Zova (Abrir)"
    tray_driver.py --bin-dir DIR hide      close the window, and wait for its tray icon
    tray_driver.py --bin-dir DIR shown     wait for the window to be shown, with no tray icon

With --wine it drives zovan.exe under Wine instead of the Qt build.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import time

WINDOW_TITLE = "ZOVAN - Tu compañero de flojera"
RESTORE_ITEM, QUIT_ITEM = 0, 1

# The X classes (WM_CLASS, as xwininfo quotes it) that mark our windows. Wine names every window
# after its .exe, and docks tray icons from its own explorer.exe, not from the program.
Classes = collections.namedtuple("Classes", "program tray_icon")
QT_CLASSES = Classes(program='"zovan"', tray_icon='"zovan"')
WINE_CLASSES = Classes(program='"zovan.exe"', tray_icon='"explorer.exe"')


def wait_for(what, probe, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def window_tree():
    """(depth, id, name, class) for every window, from `xwininfo -root -tree`."""
    windows = []
    pattern = re.compile(r'^(\s+)(0x[0-9a-f]+) (?:"(.*?)"|\(has no name\)): \((.*?)\)')
    for line in run("xwininfo", "-root", "-tree").splitlines():
        match = pattern.match(line)
        if match:
            depth = len(match.group(1))
            windows.append((depth, int(match.group(2), 16), match.group(3) or "", match.group(4)))
    return windows


def tray_icons(classes=QT_CLASSES):
    """Ids of our windows docked in the tray host's panel."""
    icons, panel_depth = [], None
    for depth, wid, _, klass in window_tree():
        if panel_depth is not None and depth <= panel_depth:
            panel_depth = None
        if klass == '"panel" "trayer"':
            panel_depth = depth
        elif panel_depth is not None and klass.startswith(classes.tray_icon):
            icons.append(wid)
    return icons


def geometry(wid):
    """(x, y, width, height, viewable) of a window, x and y on the screen."""
    info = run("xwininfo", "-id", str(wid))

    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))

    viewable = "Map State: IsViewable" in info
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"), viewable)


def is_viewable(wid):
    try:
        return geometry(wid)[4]
    except subprocess.CalledProcessError:
        return False  # destroyed


def main_window(classes=QT_CLASSES):
    """The shown ZOVAN window, or None."""
    for _, wid, name, klass in window_tree():
        if name == WINDOW_TITLE and klass.startswith(classes.program) and is_viewable(wid):
            return wid
    return None


def close_window(bin_dir, wid):
    """The window manager's close button: a WM_DELETE_WINDOW request."""
    run(os.path.join(bin_dir, "send_close_request"), str(wid))


def choose_tray_item(index, classes=QT_CLASSES):
    """Right-clicks our only tray icon and clicks item `index` of the menu that opens."""

    def one_icon():
        icons = tray_icons(classes)
        return icons if len(icons) == 1 else None

    icon = wait_for("one tray icon", one_icon)
    x, y, w, h, _ = geometry(icon[0])
    # Qt may keep an unmapped window for a menu; what is new is a mapped one.
    known = {wid for _, wid, _, _ in window_tree() if is_viewable(wid)}
    run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "3")

    def menu():
        for _, wid, _, klass in window_tree():
            if wid not in known and klass.startswith(classes.program) and is_viewable(wid):
                return wid
        return None

    mx, my, mw, mh, _ = geometry(wait_for("the tray menu", menu))
    # Two items of equal height fill the menu.
    item_y = my + mh * (2 * index + 1) // 4
    run("xdotool", "mousemove", str(mx + mw // 2), str(item_y))
    time.sleep(0.1)  # let the item under the pointer light up, as a user's would
    run("xdotool", "click", "1")


def hide_and_choose(bin_dir, index, classes=QT_CLASSES):
    window = wait_for("the ZOVAN window", lambda: main_window(classes))
    close_window(bin_dir, window)
    wait_for("the window to be withdrawn", lambda: not is_viewable(window))
    choose_tray_item(index, classes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin-dir", required=True, help="where send_close_request is")
    parser.add_argument("--wine", action="store_true", help="the program is zovan.exe under Wine")
    parser.add_argument("item", choices=["quit", "restore", "hide", "shown"])
    args = parser.parse_args()
    classes = WINE_CLASSES if args.wine else QT_CLASSES
    if args.item == "hide":
        window = wait_for("the ZOVAN window", lambda: main_window(classes))
        close_window(args.bin_dir, window)
        wait_for("the window to be withdrawn", lambda: not is_viewable(window))
        wait_for("one tray icon", lambda: len(tray_icons(classes)) == 1)
    elif args.item == "shown":
        wait_for("the ZOVAN window", lambda: main_window(classes))
        wait_for("no tray icon", lambda: not tray_icons(classes))
    else:
        hide_and_choose(args.bin_dir, QUIT_ITEM if args.item == "quit" else RESTORE_ITEM, classes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
