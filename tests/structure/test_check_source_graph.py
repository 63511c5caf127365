"""The source-graph check against small trees that break one rule each."""
import os
import tempfile
import unittest

from check_source_graph import check


def tree(files):
    root = tempfile.mkdtemp()
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
    return root


SOUND = {
    "core/api/Exports.cpp": '#include "core/files/Files.h"\n#include "platform/Platform.h"\n',
    "core/files/Files.h": '#include <string>\n#include "platform/Platform.h"\n',
    "platform/Platform.h": "#include <cstddef>\n",
    "platform/win/Files.cpp": '#include <windows.h>\n#include "platform/Platform.h"\n',
    "platform/posix/Files.cpp": '#include <sys/stat.h>\n#include <unistd.h>\n'
                                '#include "platform/Platform.h"\n#include "core/text/Utf8.h"\n',
    "core/text/Utf8.h": "#include <string>\n",
}


class SourceGraph(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        self.assertEqual([], check(tree(SOUND)))

    def test_each_fault_is_named_with_its_include(self):
        cases = [
            ("a cycle between two core folders",
             {"core/files/Files.cpp": '#include "core/api/Exports.h"\n',
              "core/api/Exports.h": "\n"},
             ["src/core/files/Files.cpp:1", "include cycle"]),
            ("a platform folder including the core",
             {"platform/posix/Main.cpp": '#include "core/api/Exports.h"\n',
              "core/api/Exports.h": "\n"},
             ["src/platform/posix/Main.cpp:1", "includes the core"]),
            ("a portable leaf that includes the core",
             {"core/text/Utf8.cpp": '#include "core/api/Exports.h"\n',
              "core/api/Exports.h": "\n"},
             ["src/core/text/Utf8.cpp:1", "portable leaf"]),
            ("a Windows header in the core",
             {"core/api/Exports.h": "#include <windows.h>\n"},
             ["src/core/api/Exports.h:1", "Windows header"]),
            ("a POSIX header in the Windows platform",
             {"platform/win/Threads.cpp": "#include <unistd.h>\n"},
             ["src/platform/win/Threads.cpp:1", "POSIX"]),
            ("a drawing library's header in the interface",
             {"platform/Canvas.h": "#include <pango/pangocairo.h>\n"},
             ["src/platform/Canvas.h:1", "POSIX"]),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = "\n".join(check(tree(dict(SOUND, **files))))
                for text in expected:
                    self.assertIn(text, problems)


if __name__ == "__main__":
    unittest.main()
