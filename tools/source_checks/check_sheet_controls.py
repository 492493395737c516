#!/usr/bin/env python3
"""Checks the table of the settings sheets' controls against the program's
sources: every control marked as acting names a reader outside the sheets'
own pages, and that reader exists and uses what it is said to read.

A row: page, id, label, status, value, reader or reason (tab-separated;
"#" lines are comments). For "acts" and "tested" rows the reader is
"file:name" (file relative to the checked folder): the file is a program
source, not one of the sheets' pages (ui/dialogs/*_pages.*), the keys file
or the settings table, and holds name as a word. A value "keys::kX" must
have name kX, and kX must be read by a settings accessor (or handed on as a
key) in a program file outside the sheets; a value "profile.member" must
have name member. A "tested" row's reader is followed by " | " and the
test (as ctest names it, defined in a *_test.cpp) that shows the control's
effect. Rows of other statuses need a reason.

Usage: check_sheet_controls.py TABLE FOLDER
Prints each finding; exits 1 if any.
"""
import os
import re
import sys

from check_settings_keys import ACCESSORS
from source_tree import program_sources

SHEET_PAGES = re.compile(r"^ui/dialogs/\w+_pages\.(h|cpp)$")
NOT_READERS = {"base/settings_keys.h", "base/settings_profile.cpp", "app/settings_sheets.cpp"}
ACTING = {"acts", "tested"}
STATUSES = ACTING | {"button", "not offered", "not built"}


def is_sheet_code(rel):
    return bool(SHEET_PAGES.match(rel)) or rel in NOT_READERS


def read_key_use(name):
    """A key named kX read by an accessor, or handed on by name."""
    readers = ACCESSORS + ["setting"]  # the windows' own accessor of the frame's settings
    return re.compile(r"(?:\b(?:%s)\s*\([^;]*?|[{,]\s*)keys::%s\b" % ("|".join(readers), name))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def test_sources(root):
    """The text of every test file below root."""
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if name.endswith("_test.cpp"):
                yield read(os.path.join(folder, name))


def test_defined(name, tests):
    """Whether a gtest case named as ctest names it ("Prefix/Suite.Case/Param")
    is defined in one of the tests' texts."""
    suite, _, case = name.partition(".")
    suite, case = suite.split("/")[-1], case.split("/")[0]
    pattern = re.compile(r"\bTEST(?:_F|_P)?\(\s*%s\s*,\s*%s\s*\)" % (re.escape(suite), re.escape(case)))
    return any(pattern.search(text) for text in tests)


def findings(table, root):
    sources = {rel: read(os.path.join(root, rel)) for rel in program_sources(root)}
    tests = list(test_sources(root))
    found = []
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            where = f"{os.path.basename(table)}:{number}"
            if len(fields) != 6:
                found.append(f"{where}: {len(fields)} fields, not 6")
                continue
            _, _, _, status, value, reader = fields
            if status not in STATUSES:
                found.append(f"{where}: unknown status {status!r}")
                continue
            if not reader.strip():
                found.append(f"{where}: no reader or reason")
                continue
            if status not in ACTING:
                continue
            if status == "tested":
                reader, _, test = reader.partition(" | ")
                if not test.strip():
                    found.append(f"{where}: a tested row names no test after \" | \"")
                    continue
                if not test_defined(test.strip(), tests):
                    found.append(f"{where}: no test {test.strip()} is defined")
            if ":" not in reader:
                found.append(f"{where}: reader {reader!r} is not file:name")
                continue
            path, name = reader.split(":", 1)
            if path is not None:
                if path not in sources:
                    found.append(f"{where}: {path} is no program source")
                    continue
                if is_sheet_code(path) and not (path == "app/settings_sheets.cpp" and value.startswith("page.")):
                    found.append(f"{where}: {path} is the sheets' own code, not a reader")
                    continue
                if not re.search(r"\b%s\b" % re.escape(name), sources[path]):
                    found.append(f"{where}: {path} does not use {name}")
                    continue
            if value.startswith("keys::"):
                key = value[len("keys::"):]
                if name != key:
                    found.append(f"{where}: the reader names {name}, the value is {key}")
                use = read_key_use(key)
                if not any(use.search(text) for rel, text in sources.items() if not is_sheet_code(rel)):
                    found.append(f"{where}: no program file outside the sheets reads keys::{key}")
            elif value.startswith("profile.") and name != value[len("profile."):]:
                found.append(f"{where}: the reader names {name}, the value is {value}")
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    found = findings(sys.argv[1], sys.argv[2])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
