#!/usr/bin/env python3
"""Checks that the output types' writer classes and the table's rows match.

Every writer class of the checked folder made for a save (a MakeWriter<Class>
defined, tests aside) must be named by a row of the table of output types (a
"writtenBy<Class>" in the table file), and every class a row names must have
its MakeWriter defined. A row of a built type without a writer already fails
the build (a static_assert of the table).

Usage: check_format_rows.py [--table output/output_formats.cpp] FOLDER
Prints each mismatch; exits 1 if any.
"""
import argparse
import os
import re
import sys

from source_tree import program_sources

# A definition, never the declarations of output/format_writers.h nor a call.
WRITER_CLASS = re.compile(r"\bMakeWriter<\s*(\w+)\s*>\s*\([^;{()]*\)\s*\{")
ROW_CLASS = re.compile(r"\bwrittenBy<\s*(\w+)\s*>")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def declared_classes(root):
    """Class name to the file defining its MakeWriter, for every writer class."""
    found = {}
    for rel in program_sources(root):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = COMMENT.sub("", f.read())
        for match in WRITER_CLASS.finditer(text):
            found[match.group(1)] = rel
    return found


def mismatches(root, table):
    classes = declared_classes(root)
    with open(os.path.join(root, table), encoding="utf-8") as f:
        rows = set(ROW_CLASS.findall(COMMENT.sub("", f.read())))
    out = [f"{rel}: writer class {name} is named by no row of {table}" for name, rel in sorted(classes.items())
           if name not in rows]
    out += [f"{table}: a row names {name}, whose MakeWriter no file defines" for name in sorted(rows - classes.keys())]
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", default="output/output_formats.cpp")
    parser.add_argument("folder")
    args = parser.parse_args()
    found = mismatches(args.folder, args.table)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
