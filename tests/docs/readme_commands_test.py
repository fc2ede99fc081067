#!/usr/bin/python3
"""Checks that what README.md tells people to run is there: every `make X` target, every path in
the tree, every program under build/bin/, every CMake preset and build target, and every test
that a `ctest -R PATTERN` picks (only the README's code spans and blocks are read); and that it
quotes every text of the window and tray as the program shows it.

    readme_commands_test.py SOURCE_DIR BUILD_DIR [unittest args]
"""
import glob
import json
import os
import re
import subprocess
import sys
import unittest

SOURCE = BUILD = None

# Sections that document work of a build not yet in every tree: checked once the file that
# brings that build is there, so the README can describe them before they land.
PENDING_SECTIONS = {
    "Windows cross build": "cmake/mingw-w64-x86_64.cmake",
    "Load runs": "bench/load/load.js",
}

TREE_PATH = re.compile(r"(?<![\w./-])((?:scripts|bench|tests|docs|assets|cmake|src)/[\w./-]*\w/?)")
PROGRAM = re.compile(r"(?:(?<![\w./-])|(?<![\w.-])\./)build(?:-win)?/bin/(\w+)")
MAKE = re.compile(r"(?<![\w-])make\s+([a-z][\w-]*)")
PRESET = re.compile(r"--preset[ =]([\w-]+)")
TARGET = re.compile(r"--target[ =]([\w-]+)")
CTEST_PATTERN = re.compile(r"\bctest\b[^\n]*?\s-R\s+(\S+)")


def sections(markdown):
    """(heading, code) for each section: the text of its code spans and fenced blocks."""
    found, heading, code, in_block = [], "", [], False
    for line in markdown.splitlines():
        if line.startswith("```"):
            in_block = not in_block
            continue
        if in_block:
            code.append(line)
            continue
        if line.startswith("#"):
            found.append((heading, "\n".join(code)))
            heading, code = line.lstrip("#").strip(), []
            continue
        code.extend(re.findall(r"`([^`]+)`", line))
    found.append((heading, "\n".join(code)))
    return found


def cmake_names(source, command):
    """Names given to `command(` (a regular expression) in the tree's CMake files."""
    files = glob.glob(os.path.join(source, "**", "CMakeLists.txt"), recursive=True)
    files += glob.glob(os.path.join(source, "**", "*.cmake"), recursive=True)
    names = set()
    for path in files:
        if "node_modules" in path or os.sep + "build" in path[len(source):]:
            continue
        with open(path, encoding="utf-8") as f:
            names.update(re.findall(rf"\b(?:{command})\(\s*([\w-]+)", f.read()))
    return names


def make_targets(source):
    with open(os.path.join(source, "Makefile"), encoding="utf-8") as f:
        return set(re.findall(r"^([\w-]+):", f.read(), re.MULTILINE))


def preset_names(source):
    with open(os.path.join(source, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)
    return {p["name"] for kind, items in presets.items() if kind.endswith("Presets")
            for p in items}


def tests_matching(build, pattern):
    listing = subprocess.run(["ctest", "--test-dir", build, "-N", "-R", pattern],
                             capture_output=True, text=True, check=True).stdout
    match = re.search(r"Total Tests: (\d+)", listing)
    return int(match.group(1)) if match else 0


def problems(markdown, source, build):
    """What the README names that is not there, one line each."""
    found = []
    targets = make_targets(source)
    presets = preset_names(source)
    # Test programs are made through helpers named zovan_..._test (zovan_gtest and the like).
    programs = cmake_names(source, r"add_executable|zovan_\w*test")
    build_targets = programs | cmake_names(source, "add_custom_target")
    for heading, code in sections(markdown):
        marker = PENDING_SECTIONS.get(heading)
        if marker and not os.path.exists(os.path.join(source, marker)):
            print(f"not checked yet: section '{heading}' ({marker} is not in this tree)")
            continue
        where = f"[{heading or 'top'}]"
        found += [f"{where} make {t}: no such target in the Makefile"
                  for t in MAKE.findall(code) if t not in targets]
        found += [f"{where} {p}: no such file or folder"
                  for p in TREE_PATH.findall(code) if not os.path.exists(os.path.join(source, p))]
        found += [f"{where} build/bin/{p}: no executable of that name in CMake"
                  for p in PROGRAM.findall(code) if p not in programs]
        found += [f"{where} --preset {p}: no such preset"
                  for p in PRESET.findall(code) if p not in presets]
        found += [f"{where} --target {t}: no such target in CMake"
                  for t in TARGET.findall(code) if t not in build_targets]
        found += [f"{where} ctest -R {p}: matches no test"
                  for p in CTEST_PATTERN.findall(code) if tests_matching(build, p) == 0]
    return found


def shell_texts(source):
    """The texts of src/shell/window_texts.h, their \\u escapes decoded."""
    with open(os.path.join(source, "src", "shell", "window_texts.h"), encoding="ascii") as f:
        literals = re.findall(r'"((?:[^"\\]|\\.)*)"', f.read())
    return [text.encode("ascii").decode("unicode_escape") for text in literals if text]


class ReadmeCommands(unittest.TestCase):
    def test_everything_the_readme_names_exists(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            self.assertEqual(problems(f.read(), SOURCE, BUILD), [])

    def test_the_window_texts_are_quoted_as_the_program_shows_them(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        texts = shell_texts(SOURCE)
        self.assertIn("Cerrar ZOVAN por completo", texts)
        self.assertEqual([t for t in texts if t not in readme], [])

    def test_each_kind_of_missing_name_is_caught(self):
        cases = [
            ("`make nonesuch`", "make nonesuch"),
            ("`bench/nonesuch.js`", "bench/nonesuch.js"),
            ("`./build/bin/nonesuch`", "build/bin/nonesuch"),
            ("\n```sh\ncmake --preset nonesuch\n```\n", "--preset nonesuch"),
            ("`cmake --build --preset linux --target nonesuch`", "--target nonesuch"),
            ("`ctest --preset linux -R nonesuch_test`", "ctest -R nonesuch_test"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                found = problems(f"# Heading\n\nRun {text} now.\n", SOURCE, BUILD)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_names_that_exist_pass(self):
        text = ("`make run`, `tests/support/virtual-desktop`, `build/bin/zovan`,\n"
                "`ctest --preset linux -R shell_desktop`\n")
        self.assertEqual(problems(text, SOURCE, BUILD), [])


if __name__ == "__main__":
    SOURCE, BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
