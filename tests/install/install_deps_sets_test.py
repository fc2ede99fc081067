#!/usr/bin/env python3
"""The package sets of scripts/install-deps.sh: each set holds the one before it, `run` holds no
test tool, and every name is one this machine's release has."""
import subprocess
import sys
import unittest

ROOT = sys.argv.pop(1)

# Packages only the tests, the benchmarks or the Windows build use.
TEST_ONLY = {
    "libgtest-dev", "libgmock-dev", "libbenchmark-dev", "clang", "libclang-rt-dev",
    "xdotool", "x11-apps", "imagemagick", "python3-pil", "python3-matplotlib",
    "g++-mingw-w64-x86-64-posix", "gcc-mingw-w64-x86-64-posix", "nasm", "wine", "wine64",
    "nodejs", "npm", "desktop-file-utils", "mmdebstrap",
}


def package_set(name, display=None):
    env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin"}
    if display:
        env["DISPLAY"] = display
    out = subprocess.run(["bash", f"{ROOT}/scripts/install-deps.sh", "--list", name],
                         check=True, capture_output=True, text=True, env=env).stdout
    return out.split()


class PackageSets(unittest.TestCase):
    def test_each_set_holds_the_one_before(self):
        run, package, test = (set(package_set(n)) for n in ("run", "package", "test"))
        self.assertLessEqual(run, package)
        self.assertLessEqual(package, test)
        self.assertLessEqual({"dpkg-dev", "icoutils"}, package - run)

    def test_run_set_has_no_test_tools(self):
        for display in (None, ":0"):
            with self.subTest(display=display):
                self.assertEqual(set(package_set("run", display)) & TEST_ONLY, set())

    def test_a_desktop_session_needs_no_virtual_desktop(self):
        headless, desktop = set(package_set("run")), set(package_set("run", ":0"))
        self.assertIn("xvfb", headless - desktop)

    def test_every_name_is_in_this_release(self):
        names = package_set("test")
        out = subprocess.run(["apt-cache", "policy", *names], check=True, capture_output=True,
                             text=True).stdout
        candidates = {}
        current = None
        for line in out.splitlines():
            if not line.startswith(" ") and line.endswith(":"):
                current = line[:-1]
            elif current and line.strip().startswith("Candidate:"):
                candidates[current] = line.split(":", 1)[1].strip()
        unknown = [n for n in names if candidates.get(n, "(none)") == "(none)"]
        self.assertEqual(unknown, [], "packages this release does not have")

    def test_unknown_set_is_refused(self):
        result = subprocess.run(["bash", f"{ROOT}/scripts/install-deps.sh", "--list", "tests"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("unknown set 'tests'", result.stderr)


if __name__ == "__main__":
    unittest.main()
