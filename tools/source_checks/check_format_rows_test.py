#!/usr/bin/env python3
"""The output types' check on small trees: a writer class no row names, and
a row whose class is gone, are both reported."""
import tempfile
import unittest

import check_format_rows
from source_tree import make_tree

HEADER = """class TextWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<TextWriter>(TextSaveDispatcher&, const FormatSaveJob&);
"""
WRITERS = """template <>
std::unique_ptr<DocumentWriter> MakeWriter<TextWriter>(TextSaveDispatcher& saves, const FormatSaveJob&) {
    return std::make_unique<TextWriter>(saves);
}
template <>
std::unique_ptr<DocumentWriter> MakeWriter<PdfWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return std::make_unique<PdfWriter>(saves, job.kind);
}
"""
TABLE = """template <class Writer>
constexpr FormatWriterMaker writtenBy = {&MakeWriter<Writer>, true};
constexpr OutputFormat kRows[] = {
    {1, "Text", writtenBy<TextWriter>},
    {5, "PDF", writtenBy<PdfWriter>},
    {6, "Image PDF", writtenBy<PdfWriter>},
};
std::unique_ptr<DocumentWriter> unknown() { return MakeWriter<TextWriter>(saves, job); }
"""
EPUB = """template <>
std::unique_ptr<DocumentWriter> MakeWriter<EpubWriter>(TextSaveDispatcher& saves, const FormatSaveJob&) {
    return {};
}
"""


class CheckFormatRowsTest(unittest.TestCase):
    def found(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"output/format_writers.h": HEADER, "output/writers.cpp": WRITERS,
                             "output/output_formats.cpp": TABLE, **files})
            return check_format_rows.mismatches(root, "output/output_formats.cpp")

    def test_cases(self):
        cases = [
            ("matching classes and rows pass", {}, 0),
            ("a class without a row", {"output/epub_writer.cpp": EPUB}, 1),
            ("a row without a class", {"output/output_formats.cpp": TABLE + "auto k = writtenBy<XlsWriter>;\n"}, 1),
            ("a declared class without its definition", {"output/writers.cpp": WRITERS.split("template <>")[1]}, 1),
            ("a commented-out class is none", {"output/old.cpp": "// " + EPUB.replace("\n", "\n// ")}, 0),
            ("test doubles are not checked", {"output/tests/fake.cpp": EPUB}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.found(files)), expected)

    def test_report_names_the_class_and_its_file(self):
        self.assertEqual(
            self.found({"output/epub_writer.cpp": EPUB}),
            ["output/epub_writer.cpp: writer class EpubWriter is named by no row of output/output_formats.cpp"])


if __name__ == "__main__":
    unittest.main()
