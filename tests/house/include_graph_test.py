#!/usr/bin/env python3
"""The include-graph check on small trees made for each case: it must see each kind of break."""
import sys
import tempfile
import unittest
from pathlib import Path

# No __pycache__ beside the sources: tests write only to temporary folders.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import include_graph  # noqa: E402

FUZZ_PROJECT = """add_library(fuzz_codecs STATIC
  ${root}/src/net/engine_io/packet.cpp
  ${root}/src/net/engine_io/answers.cpp)
"""

# A tree that keeps every rule: each library includes only what it links, top-level headers only
# across libraries, and the codec reaches no network library (answers.cpp is no codec).
GOOD_TREE = {
    "src/core/event_sink.h": "#include <string_view>\n",
    "src/platform/udp_socket.h": '#include "core/event_sink.h"\n',
    "src/platform/x11/shm_image.h": "#include <X11/Xlib.h>\n",
    "src/platform/x11/screen_source_x11.cpp":
        '#include "platform/x11/shm_image.h"\n#include "platform/udp_socket.h"\n',
    "src/net/engine_io/packet.h": '#include <string>\n#include "core/event_sink.h"\n',
    "src/net/engine_io/packet.cpp": '#include "net/engine_io/packet.h"\n',
    "src/net/engine_io/answers.cpp": "#include <boost/beast/http/field.hpp>\n",
    "src/net/event_server.h": '#include "net/engine_io/packet.h"\n',
    "src/screen/stream_screen.h": '#include "core/event_sink.h"\n#include "platform/udp_socket.h"\n',
    "src/app/main.cpp": '#include "net/event_server.h"\n#include "screen/stream_screen.h"\n',
    "tests/fuzz/project/CMakeLists.txt": FUZZ_PROJECT,
}
CODECS = ("src/net/engine_io/packet.cpp",)


def problems_of(changes):
    with tempfile.TemporaryDirectory() as directory:
        root = Path(directory)
        for relative, text in {**GOOD_TREE, **changes}.items():
            (root / relative).parent.mkdir(parents=True, exist_ok=True)
            (root / relative).write_text(text, encoding="utf-8")
        return include_graph.problems(root, codecs=CODECS)


class IncludeGraph(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(problems_of({}), [])

    def test_each_break_is_named_with_its_file_and_reason(self):
        cases = [
            # a subsystem reaching another subsystem
            ({"src/screen/monitor_handlers.cpp": '#include "net/event_server.h"\n'},
             'src/screen/monitor_handlers.cpp: #include "net/event_server.h": '
             "screen does not link net"),
            # core reaching up
            ({"src/core/diagnostics.cpp": '#include "app/start_server.h"\n'},
             'src/core/diagnostics.cpp: #include "app/start_server.h": core does not link app'),
            # platform reaching a subsystem
            ({"src/platform/input_injection.h": '  #  include "input/input_injector.h"\n'},
             'src/platform/input_injection.h: #include "input/input_injector.h": '
             "platform does not link input"),
            # a linked library's implementation folder
            ({"src/shell/win32/tray_icon_win32.cpp": '#include "platform/x11/shm_image.h"\n'},
             'src/shell/win32/tray_icon_win32.cpp: #include "platform/x11/shm_image.h": '
             "a private header of platform"),
            # a folder under src/ that is no library
            ({"src/tools/dump.cpp": "int main() {}\n"},
             "src/tools/dump.cpp: src/tools is no library of the graph"),
            # a codec reaching Beast through a header of its own
            ({"src/net/engine_io/packet.h": '#include "net/http/request_handler.h"\n',
              "src/net/http/request_handler.h": "#include <boost/beast/http/message.hpp>\n"},
             "src/net/engine_io/packet.cpp: a codec reaches a network library: "
             "src/net/engine_io/packet.cpp -> src/net/engine_io/packet.h -> "
             "src/net/http/request_handler.h -> boost/beast/http/message.hpp"),
            # a codec the fuzz build no longer compiles
            ({"tests/fuzz/project/CMakeLists.txt": "add_library(fuzz_codecs STATIC)\n"},
             "src/net/engine_io/packet.cpp: a codec that tests/fuzz/project/CMakeLists.txt "
             "does not compile"),
        ]
        for changes, expected in cases:
            with self.subTest(expected=expected):
                self.assertEqual(problems_of(changes), [expected])

    def test_a_target_must_link_what_the_graph_allows_and_no_more(self):
        cases = [
            ("target_link_libraries(zovan_screen PUBLIC zovan_core zovan_platform hwy::hwy)\n",
             []),
            ("target_link_libraries(zovan_screen PUBLIC zovan_core zovan_platform zovan_net)\n",
             ["src/screen/CMakeLists.txt: zovan_screen links ['core', 'net', 'platform'], "
              "the graph says ['core', 'platform']"]),
            ("target_link_libraries(zovan_screen PUBLIC zovan_core)\n",
             ["src/screen/CMakeLists.txt: zovan_screen links ['core'], "
              "the graph says ['core', 'platform']"]),
        ]
        for cmake, expected in cases:
            with self.subTest(cmake=cmake):
                self.assertEqual(problems_of({"src/screen/CMakeLists.txt": cmake}), expected)

if __name__ == "__main__":
    unittest.main()
