#!/usr/bin/python3
"""The desktop shell on a real X server with a real tray host, driven from outside.

Runs inside `virtual-desktop run [--tray] --`, which provides DISPLAY. Starts shell_host (the
shell as the program starts it), works the window and the tray menu through tray_driver, and
reads the screen with ImageMagick's `import`. Screenshots are kept in the artifacts folder.

    desktop_shell_test.py --bin-dir DIR --assets DIR --artifacts DIR [--no-tray] [unittest args]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

from tray_driver import (QUIT_ITEM, RESTORE_ITEM, choose_tray_item, close_window, is_viewable,
                         main_window, run, tray_icons, wait_for, window_tree)

ARGS = None
USAGE_TITLE = "Información de Uso"
BUTTON_GREEN = (0x2F, 0xA5, 0x72)  # the theme's accent
STATUS_GREEN = (0x10, 0xB9, 0x81)
FALLBACK_DARK = (15, 23, 42)
FALLBACK_LIGHT = (56, 189, 248)
LOGO_GREEN = (16, 185, 129)  # the listening light drawn in assets/zovan_logo.ico


def screenshot(wid, name):
    path = os.path.join(ARGS.artifacts, name)
    run("import", "-window", str(wid), path)
    return Image.open(path).convert("RGB")


def near(colour, target, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def count(image, target, tolerance=24):
    return sum(1 for p in image.getdata() if near(p, target, tolerance))


class Shell:
    """One shell_host process, ended by its PID if the test did not end it."""

    def __init__(self, test, work_dir):
        self.log = open(os.path.join(ARGS.artifacts, f"{test.id().split('.')[-1]}.log"), "wb")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([os.path.join(ARGS.bin_dir, "shell_host")], cwd=work_dir,
                                        env=env, stdout=self.log, stderr=subprocess.STDOUT)
        test.addCleanup(self.stop)
        self.window = wait_for("the main window", self._find_window)

    def _find_window(self):
        self.assert_running()
        return main_window()

    def assert_running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"shell_host ended with status {self.process.returncode}")

    def close_window(self):
        close_window(ARGS.bin_dir, self.window)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def button_centre(window):
    """Where the green info button is on the screen (the window sits at 0,0), or None."""
    image = screenshot(window, "zovan_window_for_button.png")
    xs, ys = [], []
    for index, pixel in enumerate(image.getdata()):
        if near(pixel, BUTTON_GREEN, 8):
            xs.append(index % image.width)
            ys.append(index // image.width)
    if len(xs) < 500:
        return None
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def icon_image(wid, name):
    """The tray icon as drawn, cropped to its square."""
    image = screenshot(wid, name)
    side = min(image.size)
    left, top = (image.width - side) // 2, (image.height - side) // 2
    return image.crop((left, top, left + side, top + side))


class WithTray(unittest.TestCase):
    def setUp(self):
        self.empty_dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.empty_dir.cleanup)

    def test_window_is_dark_with_the_green_status_line(self):
        shell = Shell(self, ARGS.assets)

        def painted():
            image = screenshot(shell.window, "zovan_window.png")
            return image if count(image, STATUS_GREEN, 12) > 40 else None

        image = wait_for("the status line to be drawn", painted)
        self.assertEqual(image.size, (350, 250))
        for corner in [(1, 1), (348, 1), (1, 248), (348, 248)]:
            r, g, b = image.getpixel(corner)
            self.assertLess(max(r, g, b), 64, f"corner {corner} is not dark")
        # The status line is the second widget, in the upper half: its text is #10b981.
        status_band = image.crop((0, 60, 350, 110))
        self.assertGreater(count(status_band, STATUS_GREEN, 12), 40)
        # The button's information emoji is a steel-blue tile, not a glyph in the text colour.
        button_band = image.crop((0, 125, 350, 170))
        blue = sum(1 for r, g, b in button_band.getdata() if b > r + 30 and b > g + 10)
        self.assertGreater(blue, 10)

    def test_close_restore_close_shows_one_fresh_icon_at_a_time(self):
        shell = Shell(self, ARGS.assets)
        self.assertEqual(tray_icons(), [])
        shell.close_window()
        first = wait_for("the tray icon", tray_icons)
        self.assertEqual(len(first), 1)
        wait_for("the window to be withdrawn", lambda: not is_viewable(shell.window))
        shell.assert_running()
        # The image comes from zovan_logo.ico: its green light, not the fallback square.
        # The tray host may show the icon's window a moment before the image is drawn in it.
        wait_for("the logo drawn in the tray",
                 lambda: count(icon_image(first[0], "tray_icon_logo.png"), LOGO_GREEN, 40) > 0)

        choose_tray_item(RESTORE_ITEM)
        wait_for("the window to come back", lambda: is_viewable(shell.window))
        wait_for("the icon to leave", lambda: tray_icons() == [])

        shell.close_window()
        second = wait_for("a new tray icon", tray_icons)
        self.assertEqual(len(second), 1)
        self.assertNotEqual(second, first)
        time.sleep(0.3)
        self.assertEqual(len(tray_icons()), 1)
        shell.assert_running()

    def test_tray_and_window_fall_back_when_the_icon_file_is_missing(self):
        shell = Shell(self, self.empty_dir.name)
        self.assertNotIn("_NET_WM_ICON(CARDINAL) =",
                         run("xprop", "-id", str(shell.window), "_NET_WM_ICON"))
        shell.close_window()
        wid = wait_for("the tray icon", tray_icons)[0]
        icon = wait_for("the fallback image drawn in the tray", lambda: (
            lambda image: image if near(image.getpixel((image.width // 2, image.height // 2)),
                                        FALLBACK_LIGHT, 12) else None)(
                icon_image(wid, "tray_icon_fallback.png")))
        side = icon.width
        # Dark all round, light blue in the middle half, nothing of the logo's green.
        self.assertTrue(near(icon.getpixel((side // 2, side // 2)), FALLBACK_LIGHT, 12))
        self.assertTrue(near(icon.getpixel((1, 1)), FALLBACK_DARK, 12))
        self.assertTrue(near(icon.getpixel((side - 2, side - 2)), FALLBACK_DARK, 12))
        self.assertEqual(count(icon, LOGO_GREEN, 40), 0)
        light = count(icon, FALLBACK_LIGHT, 40) / (side * side)
        self.assertAlmostEqual(light, (33 * 33) / (64 * 64), delta=0.08)

    def test_window_icon_comes_from_the_file(self):
        shell = Shell(self, ARGS.assets)
        self.assertIn("_NET_WM_ICON(CARDINAL) =",
                      run("xprop", "-id", str(shell.window), "_NET_WM_ICON"))

    def test_each_press_opens_another_dialog_kept_above(self):
        shell = Shell(self, ARGS.assets)
        x, y = wait_for("the button to be drawn", lambda: button_centre(shell.window))
        dialogs = []
        for press in range(3):
            # With no window manager every new window opens at the top left, over the button,
            # so each dialog is moved aside before the next press.
            run("xdotool", "mousemove", str(x), str(y), "click", "1")
            dialog = wait_for(f"dialog {press + 1}", lambda: next(
                (wid for _, wid, name, _ in window_tree()
                 if name == USAGE_TITLE and wid not in dialogs and is_viewable(wid)), None))
            dialogs.append(dialog)
            run("xdotool", "windowmove", str(dialog), str(400 + 400 * press), "300")
        for dialog in dialogs:
            self.assertTrue(is_viewable(dialog))
            self.assertIn("_NET_WM_STATE_ABOVE", run("xprop", "-id", str(dialog), "_NET_WM_STATE"))
        self.assertTrue(is_viewable(shell.window))

    def test_quit_item_ends_the_process_with_status_zero(self):
        shell = Shell(self, ARGS.assets)
        shell.close_window()
        choose_tray_item(QUIT_ITEM)
        self.assertEqual(shell.process.wait(timeout=10), 0)
        wait_for("the icon to leave", lambda: tray_icons() == [])
        self.assertFalse(is_viewable(shell.window))


class WithoutTray(unittest.TestCase):
    def test_close_minimises_instead_of_leaving_an_unreachable_process(self):
        shell = Shell(self, ARGS.assets)
        shell.close_window()
        # Without a window manager nobody carries out the request to iconify, so the window
        # stays mapped; what matters is that it was not withdrawn, no icon was made for a tray
        # that is not there, and the process goes on.
        time.sleep(1.0)
        self.assertTrue(is_viewable(shell.window))
        self.assertEqual(tray_icons(), [])
        shell.assert_running()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--no-tray", action="store_true")
    ARGS, _ = parser.parse_known_args()
    for name in ("bin_dir", "assets", "artifacts"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    os.makedirs(ARGS.artifacts, exist_ok=True)
    suite = WithoutTray if ARGS.no_tray else WithTray
    tests = unittest.defaultTestLoader.loadTestsFromTestCase(suite)
    result = unittest.TextTestRunner(verbosity=2).run(tests)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
