#!/usr/bin/env python3
"""What `cmake --install` and CPack make of a build tree: the program, its icon file in the folder
the menu entry starts it in, a valid menu entry that names the install prefix, the menu icons at
the sizes the .ico holds, and a .deb whose dependencies come from the linked libraries."""
import configparser
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT, BUILD = sys.argv.pop(1), sys.argv.pop(1)
ICO = os.path.join(ROOT, "assets", "zovan_logo.ico")


def ico_sizes(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    sizes = set()
    for i in range(count):
        w, h = data[6 + 16 * i], data[7 + 16 * i]
        sizes.add((w or 256, h or 256))
    return sizes


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(dir=BUILD, prefix="install-test-")
        cls.prefix = "/opt/zovan-test"
        cls.dest = cls.scratch.name
        env = dict(os.environ, DESTDIR=cls.dest)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       env=env, capture_output=True)
        cls.root = cls.dest + cls.prefix

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_program_and_icon_file(self):
        self.assertTrue(os.access(f"{self.root}/bin/zovan", os.X_OK))
        with open(f"{self.root}/share/zovan/zovan_logo.ico", "rb") as f, open(ICO, "rb") as g:
            self.assertEqual(f.read(), g.read())

    def test_menu_entry_starts_the_program_beside_its_icon_file(self):
        path = f"{self.root}/share/applications/zovan.desktop"
        check = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        entry = desktop_entry(path)
        for key in ("Name", "Comment", "Exec", "Icon", "Categories", "Path"):
            self.assertTrue(entry.get(key), key)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Exec"], f"{self.prefix}/bin/zovan")
        self.assertEqual(entry["Path"], f"{self.prefix}/share/zovan")
        self.assertTrue(os.path.isfile(self.dest + entry["Path"] + "/zovan_logo.ico"))
        self.assertEqual(entry["Icon"], "zovan")

    def test_menu_icons_are_the_ico_sizes(self):
        hicolor = f"{self.root}/share/icons/hicolor"
        installed = {}
        for size in os.listdir(hicolor):
            installed[size] = png_size(f"{hicolor}/{size}/apps/zovan.png")
        expected = {f"{w}x{h}": (w, h) for w, h in ico_sizes(ICO)}
        self.assertEqual(installed, expected)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(dir=BUILD, prefix="package-test-")
        subprocess.run(["cpack", "--config", f"{BUILD}/CPackConfig.cmake", "-B", cls.scratch.name],
                       check=True, capture_output=True, cwd=BUILD)
        debs = [n for n in os.listdir(cls.scratch.name) if n.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.name = debs[0]
        cls.deb = os.path.join(cls.scratch.name, cls.name)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def test_file_name_and_fields(self):
        self.assertRegex(self.name, r"^zovan_\d+\.\d+\.\d+_amd64\.deb$")
        self.assertEqual(self.field("Package"), "zovan")
        self.assertEqual(self.field("Architecture"), "amd64")

    def test_dependencies_come_from_the_linked_libraries(self):
        depends = {d.strip().split(" ")[0] for d in self.field("Depends").split(",")}
        # Worked out by dpkg-shlibdeps, so they carry the release's own package names.
        for library in ("libqt6widgets6", "libqt6gui6", "libx11-6", "libxtst6", "libc6"):
            self.assertIn(library, depends)
        self.assertTrue(any(d.startswith("libboost-url1.") for d in depends), depends)
        # What the program loads at run time, which no linker sees.
        self.assertLessEqual({"qt6-qpa-plugins", "fonts-noto-color-emoji", "fonts-urw-base35"},
                             depends)

    def test_contents_are_the_install_tree(self):
        listing = subprocess.run(["dpkg-deb", "--contents", self.deb], check=True,
                                 capture_output=True, text=True).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines()
                 if line.startswith("-")}
        expected = {"/usr/bin/zovan", "/usr/share/zovan/zovan_logo.ico",
                    "/usr/share/applications/zovan.desktop"}
        expected |= {f"/usr/share/icons/hicolor/{w}x{h}/apps/zovan.png" for w, h in ico_sizes(ICO)}
        self.assertEqual(files, expected)


if __name__ == "__main__":
    unittest.main()
