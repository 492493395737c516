#!/usr/bin/env python3
"""The shared codes' check on small trees: a code of the vocabulary file
declared again elsewhere is reported, its use is not; an engine mode
compared with a bare number is reported, one compared by name is not."""
import tempfile
import unittest

import check_vocabulary
from source_tree import make_tree

VOCABULARY = "enum EngineMode : int {\n    kJapaneseEngineMode = 0,\n    kAsianEngineMode = 2,  // Chinese\n};\n"


class CheckVocabularyTest(unittest.TestCase):
    def found(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"base/vocabulary.h": VOCABULARY, **files})
            return (check_vocabulary.repeated(root, "base/vocabulary.h") +
                    check_vocabulary.bare_engine_modes(root, "base/vocabulary.h"))

    def test_cases(self):
        cases = [
            ("the vocabulary alone passes", {}, 0),
            ("a local constant", {"ui/page.cpp": "constexpr int kAsianEngineMode = 2;\n"}, 1),
            ("a local constant of another value", {"ui/page.cpp": "constexpr int kJapaneseEngineMode{1};\n"}, 1),
            ("uses pass", {"ui/page.cpp": "if (mode == kAsianEngineMode) f();\nint m = kJapaneseEngineMode;\n"}, 0),
            ("comments and texts pass", {"ui/page.cpp": '// kAsianEngineMode = 2\nconst char* t = "kAsianEngineMode = 2";\n'}, 0),
            ("tests may declare their own", {"ui/tests/page_test.cpp": "constexpr int kAsianEngineMode = 2;\n"}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.found(files)), expected)

    def test_engine_modes_against_bare_numbers(self):
        cases = [
            ("a call against a number", "bool a = host_.engineMode() == 2;\n", 1),
            ("a member on the right", "if (0 != m_nEngineMode) f();\n", 1),
            ("a field through a pointer and an order", "if (q->engineMode > 1 || settings.engine_mode <= 0) f();\n", 2),
            ("names pass", "if (engineMode() != kJapaneseEngineMode && mode == 2) f();\n", 0),
            ("assignments and arguments pass", "int engineMode = 2;\nSetEngineMode(1);\nmodes[engineMode] = 0;\n", 0),
            ("other numbers beside an engine mode pass", "if (engineMode == kAsianEngineMode && n == 2) f();\n", 0),
            ("a switch with bare cases",
             "switch (host_.engineMode()) {\ncase 0: a(); break;\ncase kAsianEngineMode: b(); break;\n"
             "case 1: { if (x) c(); } break;\n}\nswitch (kind) {\ncase 0: d();\n}\n", 2),
            ("comments and texts pass", '// engineMode == 2\nconst char* t = "engineMode() != 0";\n', 0),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.found({"ui/view.cpp": text})), expected)
        self.assertEqual(self.found({"ui/tests/view_test.cpp": "EXPECT_TRUE(engineMode() == 2);\n"}), [],
                         "tests compare with numbers as they like")

    def test_report_names_the_place(self):
        self.assertEqual(self.found({"app/a.cpp": "\nconstexpr int kAsianEngineMode = 2;\n"}),
                         ["app/a.cpp:2: kAsianEngineMode is declared in base/vocabulary.h; use that one"])
        self.assertEqual(self.found({"app/b.cpp": "\n\nbool a = engineMode() != 1;\n"}),
                         ["app/b.cpp:3: an engine mode against a bare number; use the names in base/vocabulary.h"])


if __name__ == "__main__":
    unittest.main()
