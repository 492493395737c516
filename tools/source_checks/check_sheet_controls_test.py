#!/usr/bin/env python3
"""The sheet-controls table's check on small trees: an acting row whose
value only the sheets read fails, as do a reader without the name, a reader
in the sheets' own pages and a row without a reason; read values pass."""
import os
import tempfile
import unittest

import check_sheet_controls
from source_tree import make_tree

PAGES = "void CPage::DoDataExchange() { DDX_Check(pDX, 1, m_bSlant); }\n"
SHEETS = "page.m_bSlant = s.intValue(kSettings, keys::kSlantRecog);\nApplyFonts(page.m_bAll);\n"
READER = "bool slant = settings.intValue(kSettings, keys::kSlantRecog) != 0;\nint d = profile.pdfDpi;\n"


def row(status, value, reader):
    return f"認識\t1944\t斜体認識(&X)\t{status}\t{value}\t{reader}\n"


class CheckSheetControlsTest(unittest.TestCase):
    def found(self, rows, reader=READER):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"ui/dialogs/operation_pages.cpp": PAGES, "app/settings_sheets.cpp": SHEETS,
                             "app/recognition.cpp": reader, "app/text_window.cpp": "void ApplyFonts(bool);\n",
                             "app/tests/slant_test.cpp": "TEST_P(Slant, ReadsItalics) {}\n",
                             "table.tsv": "# page\tid\n" + "".join(rows)})
            return check_sheet_controls.findings(os.path.join(root, "table.tsv"), root)

    def test_cases(self):
        cases = [
            ("a key read by the program", [row("acts", "keys::kSlantRecog", "app/recognition.cpp:kSlantRecog")],
             READER, 0),
            ("a profile member read by the program", [row("acts", "profile.pdfDpi", "app/recognition.cpp:pdfDpi")],
             READER, 0),
            ("a page member applied when the sheet closes",
             [row("acts", "page.m_bAll", "app/text_window.cpp:ApplyFonts")], READER, 0),
            ("a key only the sheets read", [row("acts", "keys::kSlantRecog", "app/recognition.cpp:kSlantRecog")],
             "bool slant = true;  // kSlantRecog\n", 1),
            ("a tested row with its test",
             [row("tested", "keys::kSlantRecog", "app/recognition.cpp:kSlantRecog | Sizes/Slant.ReadsItalics/big")],
             READER, 0),
            ("a tested row naming no defined test",
             [row("tested", "keys::kSlantRecog", "app/recognition.cpp:kSlantRecog | Slant.ReadsBold")], READER, 1),
            ("a tested row without its test",
             [row("tested", "keys::kSlantRecog", "app/recognition.cpp:kSlantRecog")], READER, 1),
            ("a reader without the name", [row("acts", "profile.pdfDpi", "app/recognition.cpp:pdfScale")], READER, 1),
            ("the sheets' own page as reader",
             [row("acts", "profile.m_bSlant", "ui/dialogs/operation_pages.cpp:m_bSlant")], READER, 1),
            ("a reader that is no source", [row("acts", "profile.pdfDpi", "app/gone.cpp:pdfDpi")], READER, 1),
            ("not built needs its reason", [row("not built", "keys::kSlantRecog", " ")], READER, 1),
            ("not offered with its reason", [row("not offered", "-", "hidden: chosen in the scan dialog")],
             READER, 0),
            ("an unknown status", [row("maybe", "-", "why")], READER, 1),
        ]
        for name, rows, reader, expected in cases:
            with self.subTest(name):
                found = self.found(rows, reader)
                self.assertEqual(len(found), expected, found)


if __name__ == "__main__":
    unittest.main()
