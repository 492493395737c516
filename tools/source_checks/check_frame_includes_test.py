#!/usr/bin/env python3
"""The main frame's include check on small trees: an includer must be on
the allow-list, a listed file that no longer includes the frame must leave
it, and a command owner never includes the frame."""
import tempfile
import unittest

import check_frame_includes
from source_tree import make_tree

FRAME = '#include "app/main_frame.h"\n'
OWNER = '#include "app/command_owner.h"\n'
CONTEXT = '#include "app/frame_context.h"\n'


class CheckFrameIncludesTest(unittest.TestCase):
    def found(self, files, allowed):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"app/main_frame.h": "#pragma once\n", **files})
            return check_frame_includes.findings(root, set(allowed))

    def test_cases(self):
        cases = [
            ("a listed includer passes", {"app/help.cpp": FRAME}, ["app/help.cpp"], 0),
            ("the frame's own files need no listing",
             {"app/main_frame.cpp": FRAME + OWNER, "app/main_frame_status.cpp": FRAME}, [], 0),
            ("tests include the frame as they like", {"app/tests/frame_test.cpp": FRAME}, [], 0),
            ("a file on the context passes", {"app/save_commands.cpp": OWNER + CONTEXT}, [], 0),
            ("a new includer", {"app/help.cpp": FRAME, "app/scan.cpp": FRAME}, ["app/help.cpp"], 1),
            ("a header including the frame", {"ui/frame_user.h": '#  include "app/main_frame.h"\n'}, [], 1),
            ("a listed file that stopped including the frame", {"app/help.cpp": CONTEXT}, ["app/help.cpp"], 1),
            ("a listed file that is gone", {}, ["app/gone.cpp"], 1),
            ("a command owner including the frame", {"app/save_commands.cpp": OWNER + FRAME}, [], 1),
            ("a listed command owner including the frame", {"app/save_commands.cpp": OWNER + FRAME},
             ["app/save_commands.cpp"], 1),
            ("an include in a comment or another header passes",
             {"app/help.cpp": '// #include "app/main_frame.h"\n#include "app/main_frame_context.h"\n'}, [], 0),
        ]
        for name, files, allowed, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.found(files, allowed)), expected)

    def test_report_names_the_file_and_the_way_out(self):
        self.assertEqual(self.found({"app/scan.cpp": FRAME}, []),
                         ["app/scan.cpp: includes app/main_frame.h; take the frame's context "
                          "(app/frame_context.h) instead"])
        self.assertEqual(self.found({}, ["app/gone.cpp"]),
                         ["app/gone.cpp: no longer includes app/main_frame.h; take it off the allow-list"])

    def test_allow_list_lines_and_comments(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"list.txt": "# only remove lines\napp/a.cpp\n\napp/b.cpp  # not moved yet\n"})
            self.assertEqual(check_frame_includes.read_allow_list(f"{root}/list.txt"), {"app/a.cpp", "app/b.cpp"})


if __name__ == "__main__":
    unittest.main()
