#!/usr/bin/env python3
"""The output types' check on small trees: a class no row makes, and a row
whose class is gone, are both reported."""
import tempfile
import unittest

import check_format_rows
from source_tree import make_tree

CLASSES = """class FormatSave { public: virtual ~FormatSave() = default; };
class TextSave final : public FormatSave {};
class PdfSave final : public FormatSave {};
"""
TABLE = """template <class Save>
std::unique_ptr<FormatSave> make() { return std::make_unique<Save>(); }
constexpr OutputFormat kRows[] = {
    {1, "Text", make<TextSave>},
    {5, "PDF", make<PdfSave>},
};
"""


class CheckFormatRowsTest(unittest.TestCase):
    def found(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"output/format_saves.h": CLASSES, "output/output_formats.cpp": TABLE, **files})
            return check_format_rows.mismatches(root, "output/output_formats.cpp")

    def test_cases(self):
        cases = [
            ("matching classes and rows pass", {}, 0),
            ("a class without a row", {"output/epub_save.h": "class EpubSave final : public FormatSave {};\n"}, 1),
            ("a row without a class", {"output/output_formats.cpp": TABLE + "constexpr auto k = make<XlsSave>;\n"}, 1),
            ("a commented-out class is none", {"output/old.h": "// class OldSave final : public FormatSave {};\n"}, 0),
            ("test doubles are not checked", {"output/tests/fake.h": "class FakeSave : public FormatSave {};\n"}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.found(files)), expected)

    def test_report_names_the_class_and_its_file(self):
        self.assertEqual(self.found({"output/epub_save.h": "class EpubSave : public FormatSave {};\n"}),
                         ["output/epub_save.h: class EpubSave is made by no row of output/output_formats.cpp"])


if __name__ == "__main__":
    unittest.main()
