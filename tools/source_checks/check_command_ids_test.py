#!/usr/bin/env python3
"""The command id check on small trees: it passes names used from the ids
file and reports every number of the ids file given a name elsewhere."""
import tempfile
import unittest

import check_command_ids
from source_tree import make_tree

IDS = """enum CommandId : unsigned {
    kCmdCandidateMenuAtCaret = 2000,
    kCmdAreaAuto = 51730,
    kCmdZoomFirst = 32855,
    kCmdZoomLast = 32863,
};
enum BarId : unsigned { kIdStatusBar = 59393 };
"""


class CheckCommandIdsTest(unittest.TestCase):
    def repeated(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"base/command_ids.h": IDS, **files})
            return check_command_ids.repeated_ids(root, "base/command_ids.h")

    def test_cases(self):
        cases = [
            ("the ids file alone passes", {}, 0),
            ("an enumerator", {"ui/view.h": "enum ViewCommand : int {\n    kCmdAuto = 51730,\n};\n"}, 1),
            ("a one-line enum", {"ui/view.h": "enum E { kA = 1, kB = 51730 };\n"}, 1),
            ("a constant", {"ui/view.cpp": "constexpr int kAuto = 51730;\n"}, 1),
            ("a class constant", {"ui/box.h": "struct B { static constexpr int kAreaAuto = 51730; };\n"}, 1),
            ("a member's default", {"ui/bar.h": "struct V { int areaType = 51730; };\n"}, 1),
            ("brace initialised", {"ui/bar.h": "inline constexpr unsigned kAuto{51730u};\n"}, 1),
            ("a number inside a First..Last range", {"ui/view.h": "enum Z { kZoomHalf = 32856 };\n"}, 1),
            ("the name used", {"ui/view.cpp": "enum K { kKindAuto = kCmdAreaAuto };\nint x = kCmdZoomFirst + 1;\n"}, 0),
            ("other numbers", {"ui/view.h": "enum C { kIdcList = 1885, kCmdPrint = 57607 };\n"}, 0),
            ("a bar id is no command id", {"ui/bar.h": "constexpr int kBar = 59393;\n"}, 0),
            ("comments and texts", {"ui/view.cpp": '// kAuto = 51730\nconst char* t = "a = 51730";\n/* b = 32855 */\n'}, 0),
            ("a listed language code", {"recognition/run.cpp": "constexpr int kAsianLanguageBase = 2000;\n"}, 0),
            ("an unlisted one", {"recognition/run.cpp": "constexpr int kChineseBase = 2000;\n"}, 1),
            ("tests may repeat ids", {"ui/tests/view_test.cpp": "constexpr int kAuto = 51730;\n"}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.repeated(files)), expected)

    def test_report_names_the_place_and_the_id(self):
        found = self.repeated({"ui/view.h": "// view\nenum ViewCommand : int {\n    kCmdOne = 32855,\n};\n"})
        self.assertEqual(found, ["ui/view.h:3: kCmdOne = 32855 repeats the command id kCmdZoomFirst of "
                                 "base/command_ids.h; use that name"])


if __name__ == "__main__":
    unittest.main()
