#!/usr/bin/env python3
"""The shared codes' check on small trees: a code of the vocabulary file
declared again elsewhere is reported, its use is not."""
import tempfile
import unittest

import check_vocabulary
from source_tree import make_tree

VOCABULARY = "enum EngineMode : int {\n    kJapaneseEngineMode = 0,\n    kAsianEngineMode = 2,  // Chinese\n};\n"


class CheckVocabularyTest(unittest.TestCase):
    def found(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"base/vocabulary.h": VOCABULARY, **files})
            return check_vocabulary.repeated(root, "base/vocabulary.h")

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

    def test_report_names_the_place(self):
        self.assertEqual(self.found({"app/a.cpp": "\nconstexpr int kAsianEngineMode = 2;\n"}),
                         ["app/a.cpp:2: kAsianEngineMode is declared in base/vocabulary.h; use that one"])


if __name__ == "__main__":
    unittest.main()
