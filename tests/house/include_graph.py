#!/usr/bin/env python3
"""Holds the include lines of src/ against the library graph the CMake targets link.

    include_graph.py ROOT      prints every broken rule and exits 1 when there is one

The rules:
  - a file of library L includes headers of L and of the libraries L links, nothing else:
    core <- platform <- net, screen, input, shell <- app;
  - across libraries only top-level headers: src/platform/x11/..., src/net/engine_io/... and the
    like are their library's own;
  - the protocol codecs reach neither Boost.Asio nor Boost.Beast, through any chain of project
    headers, and the fuzz build (tests/fuzz/project) compiles each of them.
"""
import re
import sys
from pathlib import Path

# Which libraries each library's files may include, besides its own: what its target links.
MAY_INCLUDE = {
    "core": set(),
    "platform": {"core"},
    "net": {"core", "platform"},
    "screen": {"core", "platform"},
    "input": {"core", "platform"},
    "shell": {"core", "platform"},
    "app": {"core", "platform", "net", "screen", "input", "shell"},
}

# Includes known to break the graph, each to be removed by work under way elsewhere. A listed
# include that is gone is reported too, so this list never outlives its reason.
# The platform -> input includes below go when the input facility takes typed values from
# platform's own headers; delete these lines (and leave the list empty) once that is merged.
PENDING = {
    ("src/platform/input_injection.h", "input/input_injector.h"),
    ("src/platform/raw_keyboard.h", "input/raw_keyboard.h"),
    ("src/platform/x11/input_injector_x11.cpp", "input/key_names.h"),
    ("src/platform/x11/input_injector_x11.cpp", "input/utf8.h"),
    ("src/platform/x11/keysyms_x11.cpp", "input/virtual_keys.h"),
    ("src/platform/x11/keysyms_x11.h", "input/key_names.h"),
    ("src/platform/win32/input_injector_win32.cpp", "input/key_names.h"),
    ("src/platform/win32/input_injector_win32.cpp", "input/utf8.h"),
    ("src/platform/win32/send_input_win32.h", "input/key_names.h"),
}

# The pure codecs: bytes in, packet out. The fuzz build also compiles engine_io/answers.cpp for
# its HTTP fuzzer; that file builds Beast responses and is no codec.
CODECS = (
    "src/core/base64.cpp",
    "src/net/engine_io/handshake.cpp",
    "src/net/engine_io/packet.cpp",
    "src/net/origin_policy.cpp",
    "src/net/socket_io/packet.cpp",
)

SOURCE_SUFFIXES = {".h", ".cpp"}
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)
NETWORK_LIBRARIES = ("boost/asio", "boost/beast")
FUZZ_PROJECT = "tests/fuzz/project/CMakeLists.txt"
FUZZ_SOURCE = re.compile(r"\$\{root\}/(src/\S+\.cpp)")


def library_includes(source):
    """The quoted includes of `source` that name a header of one of our libraries."""
    for header in QUOTED_INCLUDE.findall(source.read_text(encoding="utf-8")):
        if header.split("/", 1)[0] in MAY_INCLUDE:
            yield header


def graph_breaks(root):
    """(file, header, reason) for every include across libraries that the graph does not allow."""
    for source in sorted((root / "src").rglob("*")):
        if source.suffix not in SOURCE_SUFFIXES:
            continue
        relative = source.relative_to(root).as_posix()
        library = relative.split("/")[1]
        if library not in MAY_INCLUDE:
            yield relative, "", f"src/{library} is no library of the graph"
            continue
        for header in library_includes(source):
            target = header.split("/", 1)[0]
            if target == library:
                continue
            if target not in MAY_INCLUDE[library]:
                yield relative, header, f"{library} does not link {target}"
            elif header.count("/") > 1:
                yield relative, header, f"a private header of {target}"


def fuzzed_sources(root):
    """The sources the fuzz build compiles, as paths relative to root."""
    return set(FUZZ_SOURCE.findall((root / FUZZ_PROJECT).read_text(encoding="utf-8")))


def network_reach(root, start):
    """The chain of project files from `start` to an Asio or Beast header, or None."""
    chains = {start: [start]}
    queue = [start]
    while queue:
        current = queue.pop(0)
        path = root / current
        if not path.is_file():
            continue
        for header in ANY_INCLUDE.findall(path.read_text(encoding="utf-8")):
            if header.startswith(NETWORK_LIBRARIES):
                return chains[current] + [header]
            included = f"src/{header}"
            if (root / included).is_file() and included not in chains:
                chains[included] = chains[current] + [included]
                queue.append(included)
    return None


def problems(root, pending=frozenset(PENDING), codecs=CODECS):
    """One line per broken rule; `pending` holds includes let through for now."""
    found = []
    seen = set()
    for relative, header, reason in graph_breaks(root):
        if (relative, header) in pending:
            seen.add((relative, header))
            continue
        found.append(f'{relative}: #include "{header}": {reason}' if header else
                     f"{relative}: {reason}")
    for relative, header in sorted(pending - seen):
        found.append(f'{relative}: #include "{header}" is listed as pending but no longer '
                     "breaks the graph: delete it from PENDING in tests/house/include_graph.py")
    fuzzed = fuzzed_sources(root)
    for codec in codecs:
        if codec not in fuzzed:
            found.append(f"{codec}: a codec that {FUZZ_PROJECT} does not compile")
        chain = network_reach(root, codec)
        if chain:
            found.append(f"{codec}: a codec reaches a network library: {' -> '.join(chain)}")
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = problems(Path(argv[1]))
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
