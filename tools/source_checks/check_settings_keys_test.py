#!/usr/bin/env python3
"""The settings keys' check on small trees: a key two files spell fails, a
key of the keys file spelled again fails, keys used by name pass."""
import tempfile
import unittest

import check_settings_keys
from source_tree import make_tree

KEYS = 'namespace varnel::keys {\ninline constexpr char kMainBarText[] = "MainBarText";\n}\n'
TABLE = 'const Entry kSettings[] = {\n    number(keys::kMainBarText, E, 1),\n    number("IconSize", E, 0),\n};\n'


class CheckSettingsKeysTest(unittest.TestCase):
    def found(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"base/settings_keys.h": KEYS, "base/settings_profile.cpp": TABLE, **files})
            return check_settings_keys.findings(root)

    def test_cases(self):
        cases = [
            ("keys by name pass", {"app/bars.cpp": "int a = s.intValue(kSettings, keys::kMainBarText);\n"}, 0),
            ("a key of the keys file spelled again",
             {"app/bars.cpp": 'int a = s.intValue("Settings", "MainBarText");\n'}, 1),
            ("a table key spelled in a second file",
             {"ui/bar.cpp": 'app->WriteProfileInt(m_section, "IconSize", 1);\n'}, 1),
            ("two files spelling one key, one finding",
             {"app/a.cpp": 's.setIntValue(kS, "SyncScale", 1);\nint b = s.intValue(kS, "SyncScale");\n',
              "app/b.cpp": 'int c = s.intValue(kS, "SyncScale");\n'}, 1),
            ("one file alone may spell its keys",
             {"app/a.cpp": 's.setIntValue(kS, "SyncScale", 1);\nint b = s.intValue(kS, "SyncScale");\n'}, 0),
            ("the same text outside settings calls is no key",
             {"ui/label.cpp": 'label->setText("IconSize");\nconst char* t = "MainBarText";\n'}, 0),
            ("comments pass", {"app/c.cpp": '// s.intValue(kS, "IconSize")\n'}, 0),
            ("tests spell what they like", {"app/tests/t.cpp": 'int a = s.intValue(kS, "IconSize");\n'}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.found(files)), expected, self.found(files))

    def test_report_names_the_place_and_the_name(self):
        self.assertEqual(self.found({"app/bars.cpp": '\nint a = s.intValue(kS, "MainBarText");\n'}),
                         ['app/bars.cpp:2: "MainBarText" is keys::kMainBarText of base/settings_keys.h'])
        self.assertEqual(self.found({"ui/bar.cpp": 'int a = GetProfileInt(section, "IconSize", 0);\n'}),
                         ['"IconSize" is spelled in 2 files (base/settings_profile.cpp, ui/bar.cpp); '
                          'declare it once in base/settings_keys.h'])


if __name__ == "__main__":
    unittest.main()
