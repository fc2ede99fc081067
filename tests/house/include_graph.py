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
TARGET_LINKS = re.compile(r"target_link_libraries\(\s*zovan_(\w+)([^)]*)\)")
LIBRARY_NAME = re.compile(r"\bzovan_(\w+)")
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


def linked_libraries(root, library):
    """The zovan_* libraries that src/LIBRARY's CMake files link to its target, or None when
    the library has no CMakeLists.txt."""
    folder = root / "src" / library
    if not (folder / "CMakeLists.txt").is_file():
        return None
    linked = set()
    for cmake in sorted([*folder.rglob("CMakeLists.txt"), *folder.rglob("*.cmake")]):
        for call in TARGET_LINKS.finditer(cmake.read_text(encoding="utf-8")):
            if call.group(1) == library:
                linked.update(LIBRARY_NAME.findall(call.group(2)))
    return linked - {library}


def link_breaks(root):
    """One line per library whose target links other libraries than the graph allows."""
    for library, allowed in MAY_INCLUDE.items():
        linked = linked_libraries(root, library)
        if linked is not None and linked != allowed:
            yield (f"src/{library}/CMakeLists.txt: zovan_{library} links "
                   f"{sorted(linked) or 'none of ours'}, the graph says {sorted(allowed)}")


def problems(root, codecs=CODECS):
    """One line per broken rule."""
    found = [f'{relative}: #include "{header}": {reason}' if header else f"{relative}: {reason}"
             for relative, header, reason in graph_breaks(root)]
    found.extend(link_breaks(root))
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
