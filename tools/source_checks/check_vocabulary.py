#!/usr/bin/env python3
"""Checks that the shared codes of base/vocabulary.h are declared only there
and used by name.

Every name the vocabulary file gives a number ("kAsianEngineMode = 2") is
reported where another source file of the checked folder (tests aside)
declares it again with a number of its own. An engine mode (a variable,
member or call whose name holds "EngineMode", as "engineMode()" or
"m_nEngineMode") compared with a bare number, or switched on with bare
numbers as cases, is reported too.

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
ENGINE_MODE = r"(?:\w|\.|->)*engine_?mode\w*(?:\(\))?"
COMPARISON = r"(?:==|!=|<=|>=|<|>)"
BARE_ENGINE_MODE = re.compile(
    rf"\b{ENGINE_MODE}\s*{COMPARISON}\s*-?\d+(?![\w.])|(?<![\w.])\d+\s*{COMPARISON}\s*{ENGINE_MODE}", re.I)
ENGINE_MODE_SWITCH = re.compile(rf"\bswitch\s*\(\s*{ENGINE_MODE}\s*\)\s*\{{", re.I)
BARE_CASE = re.compile(r"\bcase\s+-?\d+\s*:")


def code_of(text):
    """text with comments and strings blanked, line breaks kept."""
    return NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def block_end(code, start):
    """Index just past the brace block whose "{" is at start."""
    depth = 0
    for index in range(start, len(code)):
        if code[index] == "{":
            depth += 1
        elif code[index] == "}":
            depth -= 1
            if depth == 0:
                return index + 1
    return len(code)


def bare_engine_modes(root, vocabulary):
    found = []
    for rel in program_sources(root):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            code = code_of(f.read())
        places = [match.start() for match in BARE_ENGINE_MODE.finditer(code)]
        for switch in ENGINE_MODE_SWITCH.finditer(code):
            body = code[switch.end() - 1:block_end(code, switch.end() - 1)]
            places += [switch.end() - 1 + case.start() for case in BARE_CASE.finditer(body)]
        for place in sorted(places):
            line = code.count("\n", 0, place) + 1
            found.append(f"{rel}:{line}: an engine mode against a bare number; use the names in {vocabulary}")
    return found


def repeated(root, vocabulary):
    with open(os.path.join(root, vocabulary), encoding="utf-8") as f:
        names = {name for name, _ in NAMED_NUMBER.findall(NOT_CODE.sub("", f.read()))}
    found = []
    for rel in program_sources(root):
        if rel == vocabulary:
            continue
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = f.read()
        code = code_of(text)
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
    found = repeated(args.folder, args.vocabulary) + bare_engine_modes(args.folder, args.vocabulary)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
