#!/usr/bin/env python3
"""Checks that the shared codes of base/vocabulary.h are declared only there.

Every name the vocabulary file gives a number ("kAsianEngineMode = 2") is
reported where another source file of the checked folder (tests aside)
declares it again with a number of its own.

Usage: check_vocabulary.py [--vocabulary base/vocabulary.h] FOLDER
Prints each repeated declaration; exits 1 if any.
"""
import argparse
import os
import re
import sys

from source_tree import program_sources

NAMED_NUMBER = re.compile(r"\b(k\w+)\s*(?:=\s*|\{\s*)(-?\d+)[uUlL]*(?![\w.])")
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)


def repeated(root, vocabulary):
    with open(os.path.join(root, vocabulary), encoding="utf-8") as f:
        names = {name for name, _ in NAMED_NUMBER.findall(NOT_CODE.sub("", f.read()))}
    found = []
    for rel in program_sources(root):
        if rel == vocabulary:
            continue
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = f.read()
        code = NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        for match in NAMED_NUMBER.finditer(code):
            if match.group(1) in names:
                line = code.count("\n", 0, match.start()) + 1
                found.append(f"{rel}:{line}: {match.group(1)} is declared in {vocabulary}; use that one")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--vocabulary", default="base/vocabulary.h")
    parser.add_argument("folder")
    args = parser.parse_args()
    found = repeated(args.folder, args.vocabulary)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
